/*
 * Reduces an exception or a thrown text to an ErrorView, logs it, and lets sentenceFor choose the
 * sentence. The checks there run from the most certain fact to the least: an answer status, then a
 * timeout or network failure, then telling words in the text or type name, and last the fallback.
 * An exception_ptr is rethrown to find out which kind it holds; a null one gives the fallback
 * without a log line.
 */
#include "ui/src/friendly_error.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/described_error.h"
#include "ui/src/bars/notification_bar.h"
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <variant>

namespace velto {

using namespace friendly_error;

namespace {

// The facts the sentence is chosen from.
struct ErrorView {
    QString text;
    QString typeName;
    const DescribedError* described = nullptr;
    bool thrownText = false;
};

QString typeNameOf(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter; when it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

// The last error written: the same object (or equal text) is written once.
std::variant<std::monostate, const void*, QString>& lastLogged() {
    static std::variant<std::monostate, const void*, QString> last;
    return last;
}

void logDetail(const std::variant<std::monostate, const void*, QString>& identity, const QString& text) {
    // Only the latest identity is remembered, so A, A, B, A is written three times.
    if (lastLogged() == identity) return;
    lastLogged() = identity;
    debugLine("error: " + text);
    NotificationBar::log("Error details: " + text);
}

QString sentenceFor(const ErrorView& e) {
    const QString lower = e.text.toLower();
    if (e.described && e.described->answerStatus()) {
        int status = *e.described->answerStatus();
        // A block keeps its own text, whatever its status, so this must come before the status
        // sentences.
        if (e.described->isBlock()) return e.text;
        if (status == 0) return noConnection;
        if (status == 401) return loggedOut;
        if (status == 403) return notAllowed;
        if (status == 404) return gone;
        if (status == 408 || status == 504) return tooLong;
        if (status >= 500) return serverProblem;
        // Other statuses, such as 409, show their own text if it reads like a sentence; an empty
        // or raw one goes on to the checks below.
        if (!e.text.isEmpty() && !looksRaw(e.text)) return e.text;
    }
    if ((e.described && e.described->isTimeout()) || lower.contains("timed out")) return tooLong;
    if (e.described && e.described->isNetworkFailure()) return noConnection;
    // These are compared with the lowercased text, so an entry with a capital letter would never
    // match.
    static const char* offline[] = {"failed host lookup", "connection refused", "connection reset",
                                    "connection closed", "connection abort", "network is unreachable",
                                    "no address associated", "software caused connection abort",
                                    "xmlhttprequest error", "failed to fetch"};
    for (const char* word : offline)
        if (lower.contains(QLatin1String(word))) return noConnection;
    static const char* permissionWords[] = {"permission", "notallowederror", "accessdenied", "access denied",
                                            "not authorized"};
    for (const char* word : permissionWords)
        if (lower.contains(QLatin1String(word))) return permission;
    if (e.typeName.contains("Permission")) return permission;
    // Only a text thrown as the error itself is shown here; the what() of an ordinary exception is
    // not.
    if (e.thrownText && !e.text.isEmpty() && !looksRaw(e.text)) return e.text;
    return fallback;
}

QString fromException(const std::exception& error) {
    ErrorView view{QString::fromUtf8(error.what()), typeNameOf(typeid(error)),
                   dynamic_cast<const DescribedError*>(&error)};
    logDetail(static_cast<const void*>(&error), view.text);
    return sentenceFor(view);
}

}  // namespace

bool friendly_error::looksRaw(const QString& text) {
    // The words are case-sensitive, and a text of 200 characters still passes while 201 counts as
    // raw.
    return text.contains("Exception") || text.contains("Error:") || text.contains("#0 ") || text.size() > 200;
}

QString friendlyError(const std::exception& error) { return fromException(error); }

QString friendlyError(const QString& thrownText) {
    logDetail(thrownText, thrownText);
    return sentenceFor(ErrorView{thrownText, "String", nullptr, true});
}

QString friendlyError(std::exception_ptr error) {
    if (!error) return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return fromException(e);
    } catch (const QString& text) {
        return friendlyError(text);
    } catch (...) {
        // Its fixed address serves as the shared identity of unknown errors, so several in a row
        // are written once.
        static const int unknownError = 0;
        logDetail(static_cast<const void*>(&unknownError), "unknown error");
        return fallback;
    }
}

}  // namespace velto
