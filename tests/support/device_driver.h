#pragma once
// One device of an end-to-end test: a client driver process on its own home folder, spoken
// to through typed commands (chatSend(to, text) rather than a command line). Each command
// waits for the event it ends with and answers it as typed values or as the event's JSON.
// When the command ends with an error event instead, or with nothing in time, the test fails
// with the command, the driver's events and its error output, and the command answers an
// empty value; the few commands a test expects to be refused have a ...Refusal twin that
// answers the error's message.
#include "driver_process.h"

#include <QTemporaryDir>
#include <memory>

namespace velto {

// A member's sign-up details; named(handle) gives "<handle>@example.com", the name <handle>
// and the password "pw of <handle>".
struct NewMember {
    QString email;
    QString name;
    QString password;
    QString handle;

    static NewMember named(const QString& handle);
};

// The account as the driver's account events show it (tokens only as a tag).
struct AccountState {
    bool signedIn = false;
    qint64 userId = 0;
    qint64 deviceId = 0;
    QString tokenTag;
    bool hasKey = false;
    qint64 passwordSignIns = 0;

    static AccountState of(const Json& event);
};

// The device keys' state; `kept` after collecting, `failure` after approving or restoring.
struct KeyState {
    qint64 deviceId = 0;
    bool hasKey = false;
    bool hasAccountKeys = false;
    bool needsApproval = false;
    std::optional<QString> keyProblem;
    bool kept = false;
    std::optional<QString> failure;

    static KeyState of(const Json& event);
};

// Friend requests as the member sees them; `status` is the answer to a request just sent.
struct FriendRequestsState {
    Json incoming = Json::array();
    Json outgoing = Json::array();
    QString status;

    QList<qint64> incomingIds() const;
    QList<qint64> outgoingIds() const;
    static FriendRequestsState of(const Json& event);
};

struct ChatState {
    bool syncing = false;
    bool socketOpen = false;
    qint64 cursor = 0;
};

struct CallState {
    QString phase;  // "idle", "calling", "ringing", "connecting", "connected" or "ended"
    QString callId;
    qint64 peer = 0;
    QString status;
    QString outcome;

    static CallState of(const Json& event);
};

// A session as the driver's session events show it.
struct SessionState {
    struct Person {
        QString id;
        QString name;
        bool present = false;
    };
    struct Mutual {
        QString name;
        QStringList numbers;
        QStringList holders;  // the seat ids of the others who have it
    };

    QString role;   // "hub", "member" or ""
    QString phase;  // "idle", "loadingContacts", "waitingForPeer", "connecting", "exchanging", "live", "failed"
    QString detail;
    QString error;
    bool ended = false;
    QString seat;
    QString code;
    QList<Person> participants;
    QList<Mutual> mutual;
    QStringList tried;  // the routes a guest's dial tried, in order: "lan", "relay"
    QString route;      // the one its link came by
    bool relayHosting = false;
    QStringList banners{};  // what the session holder showed in the banner, oldest first
    // Friendships: the shown request (null when none) and reply, the seats that are friends,
    // the people met in sessions as kept on the device, and the service confirmations running.
    Json message{};  // the shown poke, or null
    Json friendRequest{};
    Json friendReply{};
    QStringList friends{};
    Json trusted{};
    int pendingConfirmations = 0;

    static SessionState of(const Json& event);
    // The names of the mutual contacts, each followed by ":" and its holders joined with ",".
    QStringList mutualHolders() const;
};

// How a driver hosts or joins a session.
struct SessionOptions {
    QString name;
    QString lanAddress = QStringLiteral("127.0.0.1");
    QString bind = QStringLiteral("127.0.0.1");
    bool shareNames = false;
    bool remember = false;
};

// What chatWait waits for besides the text.
struct LineWait {
    bool delivered = false;
    std::chrono::milliseconds limit = std::chrono::seconds(20);
};

class DeviceDriver {
public:
    // Starts a driver on a home folder of its own, or on `home` (which outlives the driver,
    // so that a later driver can take the device over).
    explicit DeviceDriver(const QString& serviceUrl);
    DeviceDriver(const QString& serviceUrl, const QString& home);
    ~DeviceDriver();  // a driver still running is stopped

    QString home() const { return home_; }
    // The member signed in by the last sign-up or sign-in here (0 before).
    qint64 userId() const { return userId_; }
    // The events and error output so far, for failure messages.
    std::string log() const;
    // The process itself, for tests of the driver's own protocol.
    DriverProcess& process() { return process_; }

    // ---- The driver and the account
    bool ready();  // "start"
    void quit();   // the test fails unless the driver ends with 0
    AccountState signUp(const NewMember& member);
    AccountState signUp(const QString& handle) { return signUp(NewMember::named(handle)); }
    AccountState signIn(const QString& handle, const QString& password);
    AccountState account();
    // The member's nickname as the service tells it, through a call that needs the token.
    QString callUser();
    QString callUserRefusal();
    void keep(const QString& name, const Json& value);
    AccountState logOut();
    void restart();  // the same program on the same folder, as a fresh process
    // The first account change not yet looked at for which `wanted` holds.
    std::optional<AccountState> accountChangeWhere(const std::function<bool(const AccountState&)>& wanted);

    // ---- Device keys
    KeyState keys();  // once the key check has settled
    QString seal(qint64 to, const QString& text);
    QString sealRefusal(qint64 to, const QString& text);
    // The text, or the sentence shown for a piece this device cannot open.
    QString open(qint64 from, const QString& sealed);
    QString approvalCode();
    KeyState approve(const QString& code);
    KeyState collect();
    KeyState acceptIdentity(qint64 of);
    KeyState startAgain();
    KeyState saveBackup(const QString& pin, bool ownPin);
    KeyState restoreBackup(const QString& pin);
    // Puts this member's own key bundle, sealed for the device of someone else's approval
    // code, into that member's queue.
    void forgeBundle(const QString& code);

    // ---- Members and friends
    QString firstPin();
    FriendRequestsState friendRequests();
    FriendRequestsState friendSendPin(const QString& pin);
    FriendRequestsState friendAccept(qint64 userId);
    // The decline's failure; the client repeats the call for a while before it gives up.
    QString friendDeclineRefusal(qint64 userId, std::chrono::milliseconds limit);
    QList<qint64> friends();

    // ---- Messages outside the chat engine
    bool messageKeysSettled();
    qint64 sendText(qint64 to, const QString& body);   // sealed; the message's id
    qint64 sendPlain(qint64 to, const QString& body);  // a control line, in the clear
    Json poll(qint64 after);                           // the messages, opened

    // ---- The chat engine (lines as the driver prints them, as JSON)
    bool chatStart();  // true when it syncs
    Json chatSend(qint64 to, const QString& text);
    // Sends without waiting, for a test that changes the service while the send is under way.
    void chatSendWithoutWaiting(qint64 to, const QString& text);
    // The chat's line with that text once it is there (and delivered, when asked).
    Json chatWait(const QString& key, const QString& text, LineWait wait = {});
    Json chatList();  // {"conversations": [{"key", "lines", "unseen"}]}
    void chatKeep();
    void chatKeepWithoutWaiting();
    ChatState chatState();
    bool chatSocketOpens();  // true once the engine's message socket is open

    // ---- Line actions
    Json chatLines(const QString& key);
    // The chat's lines once `wanted` holds for them; none (and a failure) when it never did.
    std::optional<Json> chatLinesOnce(const QString& key, const std::function<bool(const Json& lines)>& wanted);
    Json chatOpen(const QString& key);  // the lines, now seen
    Json chatReact(const QString& key, const QString& lineId, const QString& emoji);
    bool chatEdit(const QString& key, const QString& lineId, const QString& text);
    bool chatDelete(const QString& key, const QString& lineId);
    // None when the friend's phone was asked, else the sentence for the member.
    std::optional<QString> chatPing(qint64 to);
    // One transcribed run of a recording: the transcript so far.
    QString chatTranscriptPiece(const QString& key, qint64 serverId, qint64 minute, const QString& text);

    // ---- Files and groups
    Json chatSendFile(qint64 to, const QString& name, const QString& caption, const QByteArray& bytes);
    // Asks that member for a countdown selfie, as the chat's "Ask for a selfie" does.
    void chatAskSelfie(qint64 to);
    // {"path", "sha256"} of the saved file.
    Json chatOpenFile(const QString& key, qint64 serverId);
    qint64 chatMakeGroup(const QString& name, const QList<qint64>& members);  // the group's id
    void chatAcceptGroup(qint64 groupId);
    Json chatSendGroup(qint64 groupId, const QString& text);
    // The chat's lines once one from that member is there.
    Json chatHolds(const QString& key, qint64 from);

    // ---- The voice auto-responder, with the test's account, voice service and folder
    void voiceInstall(qint64 accountId, const QString& api, const QString& folder);
    // The first voice note from the other member of the chat: {"path" of its saved sound, "mime", "seconds", "title"}.
    Json voiceNoteWait(const QString& key);

    // ---- Calls over fake peer connections
    CallState callPlace(qint64 to, const QString& name, bool video);
    CallState callState();
    // The call state once `wanted` holds for it; none (and a failure) when it never did.
    std::optional<CallState> callOnce(const std::function<bool(const CallState&)>& wanted);
    CallState callDecline();

    // ---- Sessions on 127.0.0.1
    // The driver's contacts become the cards of that vCard file; their number.
    qint64 sessionContacts(const QString& vcfPath);
    // The session once it waits for guests (or failed).
    SessionState sessionHost(const SessionOptions& options);
    // The session once it is live (or failed).
    SessionState sessionJoin(const QString& code, const SessionOptions& options);
    SessionState sessionState();
    // The first session change not read yet for which `wanted` holds (the changes before it
    // are read too); none, and a failure, when none came in time.
    std::optional<SessionState> sessionWhere(const std::function<bool(const SessionState&)>& wanted);
    SessionState sessionLeave();
    // The sentence of befriending the code's host ("" when the code is the driver's own).
    QString sessionBefriendHost(const QString& code);
    // Pokes one seat, or everyone without one.
    void sessionPoke(const QString& text, const QString& seat = {});
    // Whether a friend request went to that seat.
    bool sessionFriendRequest(const QString& seat, const QString& text);
    void sessionAnswerFriend(bool accepted);
    // The people met in sessions once the friendship with the seat ended here and on the service.
    Json sessionUnfriend(const QString& seat);

private:
    // Sends "<command> <args>" and answers the event `event` it ends with.
    Json ask(const QString& command, const Json& args, const QString& event,
             std::chrono::milliseconds limit = kProcessWait);
    QString refusal(const QString& command, const Json& args, const QString& event,
                    std::chrono::milliseconds limit = kProcessWait);
    void send(const QString& command, const Json& args);
    // Asks again, each time the driver printed something or a moment passed, until `done`
    // holds for the answer; false at the time limit.
    bool askUntil(const QString& command, const Json& args, const QString& event,
                  const std::function<bool(const Json&)>& done);
    AccountState signedIn(const Json& event);

    std::unique_ptr<QTemporaryDir> ownHome_;
    QString home_;
    DriverProcess process_;
    qint64 userId_ = 0;
};

// The key of the chat with a member, "u<id>", and of a group, "g<id>".
QString chatWith(qint64 userId);
QString groupChat(qint64 groupId);

}  // namespace velto
