#pragma once
// The lines of a conversation, oldest first, as an immutable list that a changed conversation
// shares with the old one: the lines sit in fixed-size blocks, so appending or replacing a line
// copies one block and the block pointers, never the whole history.
#include "chat_simple/src/models/chat_line.h"

#include <iterator>
#include <memory>
#include <vector>

namespace velto {

class ChatLines {
    static constexpr qsizetype blockSize = 256;
    using Block = std::vector<ChatLine>;
    using Blocks = std::vector<std::shared_ptr<const Block>>;

public:
    ChatLines() = default;
    explicit ChatLines(std::vector<ChatLine> lines);

    qsizetype size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const ChatLine& operator[](qsizetype index) const {
        return (*(*blocks_)[size_t(index / blockSize)])[size_t(index % blockSize)];
    }
    const ChatLine& back() const { return (*this)[size_ - 1]; }

    ChatLines appended(const ChatLine& line) const;
    ChatLines replaced(qsizetype index, const ChatLine& line) const;
    std::vector<ChatLine> toVector() const;

    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = ChatLine;
        using difference_type = qsizetype;
        using pointer = const ChatLine*;
        using reference = const ChatLine&;
        const_iterator() = default;
        const_iterator(const ChatLines* lines, qsizetype index) : lines_(lines), index_(index) {}
        reference operator*() const { return (*lines_)[index_]; }
        pointer operator->() const { return &(*lines_)[index_]; }
        const_iterator& operator++() { ++index_; return *this; }
        const_iterator operator++(int) { auto old = *this; ++index_; return old; }
        const_iterator& operator--() { --index_; return *this; }
        const_iterator operator--(int) { auto old = *this; --index_; return old; }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const ChatLines* lines_ = nullptr;
        qsizetype index_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    bool operator==(const ChatLines& other) const;
    // How many of the first lines both lists hold as the very same stored lines: a changed copy
    // shares every block before its first change, so this reads block pointers, not lines.
    qsizetype sharedPrefix(const ChatLines& other) const;
    // Tells this list apart from every list that may hold other lines (a changed copy is a new
    // list); copies share it, and it expires with the last of them.
    std::weak_ptr<const void> identity() const { return blocks_; }

    // Collects lines straight into blocks, for readers of long stored histories.
    class Builder {
    public:
        void add(ChatLine&& line);
        ChatLines finish();

    private:
        std::shared_ptr<Blocks> blocks_ = std::make_shared<Blocks>();
        std::shared_ptr<Block> open_;
        qsizetype size_ = 0;
    };

private:
    ChatLines(std::shared_ptr<const Blocks> blocks, qsizetype size) : blocks_(std::move(blocks)), size_(size) {}

    std::shared_ptr<const Blocks> blocks_ = std::make_shared<const Blocks>();
    qsizetype size_ = 0;
};

}  // namespace velto
