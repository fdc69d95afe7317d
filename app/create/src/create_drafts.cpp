/*
 * Keeps the in-memory list of drafts in step with the stored index, the stored projects and the
 * media folders on disk. A change to the list waits until the index has been read, then updates
 * the project in the store, the entry and its JSON twin, and tells the hooks last. Blocking file
 * work runs through offLoop, and the lists are touched only outside it. A folder that cannot be
 * made, listed, tidied or removed is logged and the work goes on, while media that cannot be
 * brought in is thrown to the caller.
 */
#include "create/src/create_drafts.h"

#include "create/src/create_folder_work.h"
#include "create/src/create_helpers.h"
#include "create/src/create_json.h"
#include "media/src/camera_media_exception.h"
#include "media/src/media_drafts.h"
#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/off_loop.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace velto {

namespace {

const QString indexKey = QStringLiteral("all");

// Entries changed in the same millisecond keep the order they came in, since the sort is stable.
void newestFirst(std::vector<CreateDraftInfo>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const CreateDraftInfo& a, const CreateDraftInfo& b) {
        return a.changed.toMSecsSinceEpoch() > b.changed.toMSecsSinceEpoch();
    });
}

// The last part of a path written with either separator.
QString lastPart(const QString& path) {
    // A missing separator gives -1, so a bare name is taken whole from 0. In "C:\media/b.mp4" the
    // "/" stands last, which gives "b.mp4".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// From the last dot on, lower-cased; nothing when the only dot opens the name (".profile").
QString extensionOf(const QString& name) {
    // "Clip.1.MOV" gives ".mov". A name with no dot has -1 here and gives nothing.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot).toLower() : QString();
}

}  // namespace

CreateDrafts& CreateDrafts::instance() {
    // The empty support folder makes root() ask AppFolders for the real one.
    static CreateDrafts drafts(MediaDrafts::instance(), QString());
    return drafts;
}

CreateDrafts::CreateDrafts(MediaDrafts& store, QString supportFolder)
    : store_(store), supportFolder_(std::move(supportFolder)) {}

std::optional<CreateDraftInfo> CreateDrafts::infoOf(const QString& id) const {
    auto entry = std::find_if(drafts_.begin(), drafts_.end(), [&](const CreateDraftInfo& info) { return info.id == id; });
    if (entry == drafts_.end()) return std::nullopt;
    return *entry;
}

QString CreateDrafts::root() {
    // Only a folder that was found is remembered. When there is none, the next call asks again.
    if (root_.isEmpty()) {
        const QString support = supportFolder_.isEmpty() ? AppFolders::support() : supportFolder_;
        if (!support.isEmpty()) root_ = QDir(support).filePath(QStringLiteral("create_drafts"));
    }
    return root_;
}

QCoro::Task<> CreateDrafts::load() { return loading_.run([this] { return readIndex(); }); }

QCoro::Task<> CreateDrafts::readIndex() {
    auto reading = store_.load(indexKind, indexKey);
    const std::optional<Json> index = co_await reading;
    std::vector<CreateDraftInfo> entries;
    if (index) {
        // A missing index or a "drafts" that is not an array reads as an empty list, and an entry
        // that fromJson refuses is left out without stopping the others.
        if (const Json* list = json::member(*index, "drafts"); list && list->is_array()) {
            for (const Json& entry : *list)
                if (std::optional<CreateDraftInfo> info = CreateDraftInfo::fromJson(entry)) entries.push_back(*info);
        }
    }
    newestFirst(entries);
    drafts_ = std::move(entries);
    *entriesJson_ = Json::array();
    // The JSON is made anew from the sorted entries, so one position means the same draft in both
    // lists. putEntry and removeEntry depend on that.
    for (const CreateDraftInfo& entry : drafts_) entriesJson_->push_back(entry.toJson());
    // Set once both lists are filled and before the signal, so a listener already finds the list
    // complete and saves take the direct path.
    loaded_ = true;
    emit changed();
}

QCoro::Task<std::optional<CreateProject>> CreateDrafts::open(QString id) {
    // Goes straight to the store without the index, so a draft can be opened before load() has
    // run.
    auto reading = store_.load(projectKind, id);
    const std::optional<Json> stored = co_await reading;
    if (!stored) co_return std::nullopt;
    co_return CreateProject::fromJson(*stored);
}

// Not a coroutine itself: the caller's reference is used only during the call, as the waiting path
// hands storeAfterLoad a copy. The caller may change or drop the project while that save still
// waits.
QCoro::Task<std::optional<QString>> CreateDrafts::save(CreateProject& project, CreateSaveOptions options) {
    // Changed before any wait, so the caller's project holds the time that is stored.
    if (!options.fromAccount) project.changed = createJson::now();
    // Once the index is read, the save is done at once and without a copy of the project: the
    // studio saves on every change.
    if (loaded_) {
        storeNow(project, options);
        return saved();
    }
    return storeAfterLoad(project, std::move(options));
}

QCoro::Task<std::optional<QString>> CreateDrafts::saved() { co_return std::nullopt; }

QCoro::Task<std::optional<QString>> CreateDrafts::storeAfterLoad(CreateProject project, CreateSaveOptions options) {
    auto loading = load();
    // The entry can go in only after the read, because readIndex replaces the whole list and would
    // drop one put in earlier.
    co_await loading;
    storeNow(project, options);
    co_return std::nullopt;
}

void CreateDrafts::storeNow(const CreateProject& project, const CreateSaveOptions& options) {
    std::optional<QString> thumb;
    const CreateClip* cover = CreateDraftInfo::coverOf(project);
    // A "blob:" reference is not a file in the draft's folder, and without a folder there is no
    // path to build. The entry then has no picture, so a caller that knows the folder must pass
    // it.
    if (cover && !cover->file.isEmpty() && !cover->file.startsWith(QLatin1String("blob:")) && !options.folder.isEmpty())
        thumb = createPath(options.folder, cover->file);

    // The store has the project before writeIndex signals the change, so a listener that opens the
    // draft at once gets this state.
    store_.save(projectKind, project.id, project.toJson());
    putEntry(CreateDraftInfo::of(project, thumb));
    writeIndex();
    // Told last, so the account copy finds the draft as saved when it opens it.
    if (!options.fromAccount && hooks.changed) hooks.changed(project.id);
}

void CreateDrafts::removeEntry(const QString& id) {
    // The position counts for both lists, so erasing at the same one keeps them side by side. An
    // id that is not listed changes nothing, which is how putEntry takes a new draft.
    for (std::size_t at = 0; at < drafts_.size(); ++at) {
        if (drafts_[at].id != id) continue;
        drafts_.erase(drafts_.begin() + qsizetype(at));
        entriesJson_->erase(entriesJson_->begin() + qsizetype(at));
        return;
    }
}

void CreateDrafts::putEntry(CreateDraftInfo entry) {
    removeEntry(entry.id);
    const qint64 changed = entry.changed.toMSecsSinceEpoch();
    // With times 50, 30 and 10 listed, an entry of 30 stops at position 1 and goes in before the
    // other 30. An entry older than all the others finds the end and goes last.
    auto before = std::find_if(drafts_.begin(), drafts_.end(), [&](const CreateDraftInfo& other) {
        return other.changed.toMSecsSinceEpoch() <= changed;
    });
    const auto at = before - drafts_.begin();
    // The JSON is made here, before the entry is moved into drafts_ and can no longer be read.
    entriesJson_->insert(entriesJson_->begin() + at, entry.toJson());
    drafts_.insert(before, std::move(entry));
}

void CreateDrafts::writeIndex() {
    emit changed();
    // A dragged slider saves many times a second; the store writes a few of them, and only
    // those need the whole index made.
    store_.saveMade(indexKind, indexKey, [entries = entriesJson_] {
        // This runs when the store writes, so it takes the list as it stands then, not as it was
        // when the save was asked for. The shared pointer keeps the list alive until that time.
        Json index = Json::object();
        index["drafts"] = *entries;
        return index;
    });
}

QString CreateDrafts::newId() {
    // With "d1000" and "d1001" listed, a call at 1000 gives "d1002". Only the index is searched,
    // so it must have been read first, as create and duplicate see to.
    qint64 millis = Clock::nowUtc().millis();
    // A second draft made in the same millisecond would replace the first.
    while (infoOf(QStringLiteral("d") + QString::number(millis))) ++millis;
    return QStringLiteral("d") + QString::number(millis);
}

QString CreateDrafts::newMediaName(const QString& extension) {
    // Always above the last number given, even when the clock stands still or is set back: after
    // 500, a clock at 500 or at 300 gives 501.
    lastMediaMicros_ = std::max(Clock::nowUtc().micros(), lastMediaMicros_ + 1);
    return QStringLiteral("m") + QString::number(lastMediaMicros_) + extension;
}

QCoro::Task<CreateProject> CreateDrafts::create() {
    auto loading = load();
    co_await loading;
    const QString id = newId();
    // Counting starts past the number of drafts and moves on while the name is taken. If "Draft 2"
    // and "Draft 3" are left of three, it tries "Draft 3" and settles on "Draft 4".
    int k = int(drafts_.size()) + 1;
    const auto taken = [this](const QString& name) {
        return std::any_of(drafts_.begin(), drafts_.end(), [&](const CreateDraftInfo& info) { return info.name == name; });
    };
    while (taken(QStringLiteral("Draft %1").arg(k))) ++k;
    CreateProject project(id, QStringLiteral("Draft %1").arg(k));
    auto making = folderOf(id);
    co_await making;
    // The folder was asked for first, so listeners hear of the draft after that. No folder is
    // passed, since an empty draft has no cover picture.
    auto saving = save(project);
    co_await saving;
    co_return project;
}

QCoro::Task<std::optional<QString>> CreateDrafts::rename(QString id, QString name) {
    auto loading = load();
    co_await loading;
    auto opening = open(id);
    std::optional<CreateProject> project = co_await opening;
    if (!project) co_return unreadable;
    project->name = name;
    auto making = folderOf(id);
    const QString folder = co_await making;
    // The folder goes along because the entry is built anew and would lose its cover picture
    // without it. The save also sets a new time, so a renamed draft moves to the top.
    auto saving = save(*project, {.folder = folder});
    co_await saving;
    co_return std::nullopt;
}

QCoro::Task<std::optional<CreateProject>> CreateDrafts::duplicate(QString id) {
    auto loading = load();
    co_await loading;
    auto opening = open(id);
    const std::optional<CreateProject> project = co_await opening;
    if (!project) co_return std::nullopt;
    CreateProject copy = project->copyAs(newId(), project->name + QStringLiteral(" (copy)"));
    auto makingFrom = folderOf(id);
    const QString from = co_await makingFrom;
    auto makingTo = folderOf(copy.id);
    const QString to = co_await makingTo;
    // Only names inside the draft's folder are copied; full paths and "blob:" references
    // stay valid as they are.
    QStringList names;
    // A file used twice is listed once, as a second copy onto the same target would be refused and
    // reported as a failure.
    for (const QString& file : project->files())
        if (createFolders::isPlainName(file) && !file.startsWith(QLatin1String("blob:")) && !names.contains(file))
            names << file;
    if (!from.isEmpty() && !to.isEmpty()) {
        auto copying = offLoop([from, to, names] { return createFolders::copyNames(from, to, names); });
        // The files come before the save, so the media is in place when the copy is announced. A
        // file that fails is only logged, and the copy is still saved.
        const QStringList failures = co_await copying;
        for (const QString& failure : failures) debugLine(QStringLiteral("create: copying ") + failure);
    }
    auto saving = save(copy, {.folder = to});
    co_await saving;
    co_return copy;
}

QCoro::Task<> CreateDrafts::deleteDraft(QString id, CreateDeleteOptions options) {
    auto loading = load();
    co_await loading;
    auto clearing = store_.clear(projectKind, id);
    co_await clearing;
    // The folder is removed with everything in it, so the id must stay below the root: an empty id
    // would name the root with all drafts, and ".." the folder above it. A refused id still loses
    // its project and its entry.
    if (!createFolders::isPlainName(id)) {
        debugLine(QStringLiteral("create: deleting: refused the folder of an id that is not a plain name"));
    } else if (const QString base = root(); !base.isEmpty()) {
        const QString folder = QDir(base).filePath(id);
        try {
            auto removing = offLoop([folder] {
                createFolders::removeFolder(folder);
                return true;
            });
            co_await removing;
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("create: deleting ") + id + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
    }
    // Reached even when the folder could not be removed, since the project is already cleared and
    // its entry would open nothing.
    removeEntry(id);
    writeIndex();
    if (!options.fromAccount && hooks.deleted) hooks.deleted(id);
}

QCoro::Task<QString> CreateDrafts::folderOf(QString id) {
    // An empty result is what the other methods test for: bringIn then keeps the original path,
    // keepBytes throws, and filesKept and tidyFolder leave the disk alone.
    if (!createFolders::isPlainName(id)) {
        debugLine(QStringLiteral("create: refused the folder of an id that is not a plain name"));
        co_return QString();
    }
    const QString base = root();
    if (base.isEmpty()) {
        debugLine(QStringLiteral("create: no support folder for the draft ") + id);
        co_return QString();
    }
    const QString folder = QDir(base).filePath(id);
    try {
        auto making = offLoop([folder] {
            createFolders::make(folder);
            return true;
        });
        co_await making;
    } catch (const std::exception& error) {
        // Copies into it fail later with their own sentence.
        debugLine(QStringLiteral("create: folder of ") + id + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    co_return folder;
}

QCoro::Task<QString> CreateDrafts::bringIn(QString folder, QString path, std::optional<QString> name) {
    if (folder.isEmpty()) co_return path;
    // A given name supplies the extension and the words of the error, while the bytes still come
    // from `path`. A path ending in "8812" with the name "Beach.MOV" is kept under a name ending
    // in ".mov".
    const QString source = name.value_or(lastPart(path));
    const QString kept = newMediaName(extensionOf(source));
    const QString target = QDir(folder).filePath(kept);
    try {
        auto copying = offLoop([path, target] {
            createFolders::copyFile(path, target);
            return true;
        });
        co_await copying;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("create: bringing in ") + source + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        // The system's own reason stays in the log, and the member gets a sentence with the file's
        // name.
        throw CameraMediaException(QStringLiteral("Could not copy %1 into the draft.").arg(source));
    }
    co_return kept;
}

QCoro::Task<QString> CreateDrafts::keepBytes(QString folder, QByteArray bytes, QString extension) {
    // The extension comes without its dot, unlike the one bringIn passes on. The name is made
    // before the folder is checked because the error quotes it.
    const QString kept = newMediaName(QLatin1Char('.') + extension);
    // Without a folder the file would land wherever the program happens to run.
    if (folder.isEmpty()) throw CameraMediaException(QStringLiteral("Could not save %1: the draft has no folder.").arg(kept));
    const QString target = QDir(folder).filePath(kept);
    try {
        auto writing = offLoop([target, bytes] {
            createFolders::writeFile(target, bytes);
            return true;
        });
        co_await writing;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("create: keeping ") + kept + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        throw CameraMediaException(QStringLiteral("Could not save %1 in the draft.").arg(kept));
    }
    co_return kept;
}

QCoro::Task<QSet<QString>> CreateDrafts::filesKept(QString id) {
    auto making = folderOf(id);
    const QString folder = co_await making;
    // An empty set can mean an empty folder, no folder or a listing that failed, so it does not
    // prove that the draft has no media.
    if (folder.isEmpty()) co_return QSet<QString>();
    try {
        auto listing = offLoop([folder] { return createFolders::fileNames(folder); });
        co_return co_await listing;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("create: files of ") + id + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    co_return QSet<QString>();
}

QCoro::Task<> CreateDrafts::tidyFolder(CreateProject project, QString folder) {
    if (folder.isEmpty()) co_return;
    QSet<QString> used;
    // Files used by a full path are in the set too, but they match nothing, since the folder is
    // compared by bare names.
    for (const QString& file : project.files()) used.insert(file);
    used.insert(QStringLiteral("made.mp4"));
    try {
        auto tidying = offLoop([folder, used] {
            // The whole name must match: "made_12.png" is kept, while "made_.png" and
            // "made_12.png.tmp" go unless the project uses them.
            static const QRegularExpression madePicture(QStringLiteral("^made_[0-9]+\\.png$"));
            createFolders::removeFilesBut(folder, [&](const QString& name) {
                return used.contains(name) || madePicture.match(name).hasMatch();
            });
            return true;
        });
        co_await tidying;
    } catch (const std::exception& error) {
        // Removal stops at the first file that resists, and those after it stay in the folder
        // until a later tidying.
        debugLine(QStringLiteral("create: tidying: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::optional<QString>> CreateDrafts::thumbOf(CreateDraftInfo info) { co_return info.thumb; }

}  // namespace velto
