/*
 * Builds changed copies of the block list and compares lists by the storage they share. Every
 * block but the last holds exactly 256 lines; operator[] finds a line by dividing its index, so
 * code that fills blocks must keep to that. A block is not written again once it is in a list: a
 * change copies it first. Equal block pointers therefore mean equal lines, and the comparisons use
 * this as a shortcut.
 */
#include "chat_simple/src/models/chat_lines.h"

#include <algorithm>

namespace velto {

ChatLines::ChatLines(std::vector<ChatLine> lines) : size_(qsizetype(lines.size())) {
    auto blocks = std::make_shared<Blocks>();
    blocks->reserve(lines.size() / size_t(blockSize) + 1);
    for (size_t start = 0; start < lines.size(); start += size_t(blockSize)) {
        const size_t end = std::min(lines.size(), start + size_t(blockSize));
        blocks->push_back(std::make_shared<const Block>(std::make_move_iterator(lines.begin() + qsizetype(start)),
                                                        std::make_move_iterator(lines.begin() + qsizetype(end))));
    }
    blocks_ = std::move(blocks);
}

ChatLines ChatLines::appended(const ChatLine& line) const {
    auto blocks = std::make_shared<Blocks>(*blocks_);
    if (size_ % blockSize == 0) {
        blocks->push_back(std::make_shared<const Block>(1, line));
    } else {
        // Room for a full block is reserved before the old lines are copied in, so the push_back
        // does not reallocate and move them again. With 300 lines, block 0 stays shared and the 44
        // lines of block 1 become 45 in the copy.
        auto last = std::make_shared<Block>();
        last->reserve(size_t(blockSize));
        *last = *blocks->back();
        last->push_back(line);
        blocks->back() = std::move(last);
    }
    return ChatLines(std::move(blocks), size_ + 1);
}

// The index must be within the list, as nothing checks it here. Index 300 replaces slot 44 in a
// copy of block 1.
ChatLines ChatLines::replaced(qsizetype index, const ChatLine& line) const {
    auto blocks = std::make_shared<Blocks>(*blocks_);
    auto block = std::make_shared<Block>(*(*blocks)[size_t(index / blockSize)]);
    (*block)[size_t(index % blockSize)] = line;
    (*blocks)[size_t(index / blockSize)] = std::move(block);
    return ChatLines(std::move(blocks), size_);
}

void ChatLines::Builder::add(ChatLine&& line) {
    if (!open_) {
        open_ = std::make_shared<Block>();
        open_->reserve(size_t(blockSize));
    }
    open_->push_back(std::move(line));
    ++size_;
    // The move leaves open_ null, which makes the next add start a new block.
    if (qsizetype(open_->size()) == blockSize) blocks_->push_back(std::move(open_));
}

ChatLines ChatLines::Builder::finish() {
    if (open_) {
        // A short chat would otherwise keep room for a whole block of lines.
        open_->shrink_to_fit();
        blocks_->push_back(std::move(open_));
    }
    ChatLines lines(std::move(blocks_), size_);
    // The move above left blocks_ null, so a fresh vector is needed before add can run again.
    blocks_ = std::make_shared<Blocks>();
    size_ = 0;
    return lines;
}

std::vector<ChatLine> ChatLines::toVector() const { return std::vector<ChatLine>(begin(), end()); }

bool ChatLines::operator==(const ChatLines& other) const {
    if (size_ != other.size_) return false;
    if (blocks_ == other.blocks_) return true;
    for (qsizetype i = 0; i < size_; ++i) {
        if (!((*this)[i] == other[i])) return false;
    }
    return true;
}

qsizetype ChatLines::sharedPrefix(const ChatLines& other) const {
    const qsizetype common = std::min(size_, other.size_);
    if (blocks_ == other.blocks_) return common;
    const size_t blocks = std::min(blocks_->size(), other.blocks_->size());
    size_t block = 0;
    while (block < blocks && (*blocks_)[block] == (*other.blocks_)[block]) ++block;
    qsizetype shared = std::min(common, qsizetype(block) * blockSize);
    // Blocks of other storage may still hold a shared line, when one list was built from the
    // other's lines: they are compared line by line.
    while (shared < common && &(*this)[shared] == &other[shared]) ++shared;
    return shared;
}

}  // namespace velto
