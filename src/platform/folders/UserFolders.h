#pragma once
// The user's own folders as the platform hands them to a program. On Linux these are the XDG
// base folders. The rules for them allow only absolute paths (beginning with "/"): a variable
// that holds a relative one is invalid and is ignored, so that nothing depends on the folder the
// program was started from. A program that is about to write into a folder that does not exist
// yet creates it (owner-only, mode 0700) rather than failing, so a fresh account works from the
// first start.

#include <QList>
#include <QString>
#include <QStringList>

namespace UserFolders {

// An environment variable that named a relative path and was passed over.
struct Ignored {
    QString variable; // "XDG_CONFIG_HOME", "XDG_DATA_HOME" or "HOME"
    QString value;
};

// One of the user's base folders, or why there is none to use.
struct BaseFolder {
    // The folder, absolute and clean; empty when none can be named (HOME relative as well as
    // the variable) or, for preferencesFolder, when it cannot be made.
    QString path;
    // Each variable that was passed over because it held a relative path, in the order looked
    // at; empty when none was.
    QList<Ignored> ignored;
};

// $XDG_CONFIG_HOME when it is absolute, else $HOME/.config ("/" standing for an empty or unset
// HOME). Nothing is made.
[[nodiscard]] BaseFolder configHome();

// $XDG_DATA_HOME when it is absolute, else $HOME/.local/share. Nothing is made.
[[nodiscard]] BaseFolder dataHome();

// configHome(), created with mode 0700 (missing parents included) when it does not exist; an
// existing folder keeps its permissions. path is empty when there is none to use or it cannot
// be made (for example a read-only home); the caller then reports what happened.
[[nodiscard]] BaseFolder preferencesFolder();

// $XDG_CACHE_HOME when it is absolute, else $HOME/.cache. Nothing is made.
[[nodiscard]] BaseFolder cacheHome();

// Why path is no folder of this user's alone, for a log line ("is owned by user 54321"); empty
// when it is one: a folder (no link at its name) owned by the effective user and closed to group
// and others. A path that does not begin with "/" is refused as relative.
[[nodiscard]] QString notPrivate(const QString &path);

// path made as a folder of this user's alone when it does not exist (missing parents with mode
// 0700 too), then looked at as notPrivate does: empty when it is one, else why not.
[[nodiscard]] QString makePrivate(const QString &path);

// A folder chosen by a rule, or none, and what the rule passed over on the way.
struct ChosenFolder {
    QString path; // absolute and clean; empty when the rule found none
    // For each folder passed over, a log line saying why.
    QStringList passedOver;
};

// The temporary folder: $TMPDIR when it names an existing folder by an absolute path, else /tmp
// when that exists; none otherwise. A relative or missing $TMPDIR is passed over, so that nothing
// lands in the folder the program was started from. Nothing is made.
[[nodiscard]] ChosenFolder temporaryFolder();

// The user's runtime folder, private to the user, or none: $XDG_RUNTIME_DIR when it names a
// folder private to the user (it is never made or changed); otherwise, as Qt names it then,
// runtime-<user name> in temporaryFolder(), made with mode 0700 when missing and used only when
// it is private to the user too.
[[nodiscard]] ChosenFolder runtimeFolder();

// Makes Qt's own temporary and runtime folders (QDir::tempPath, QStandardPaths::RuntimeLocation:
// the IPC sockets) the ones temporaryFolder() and runtimeFolder() choose, where Qt's own rule
// would take another: the working folder for a relative $TMPDIR or $XDG_RUNTIME_DIR, the file
// system's root for a missing $TMPDIR. Where the rule finds no folder, Qt finds none either. The
// environment of this process (and so of the programs it starts) is changed for that, before the
// application object exists; what the rule chose and passed over is returned, since the
// environment no longer says.
[[nodiscard]] ChosenFolder pointQtAtRuntimeFolder();

// The folder where the user keeps documents: the one the platform names ($XDG_DOCUMENTS_DIR in
// the user's user-dirs.dirs, else ~/Documents) when that is an absolute path to a folder that
// exists; the home folder otherwise ($HOME when it is absolute, else the account's home folder
// in the system's user database). Nothing is made: a program proposing where to save does not
// create folders the user never asked for.
[[nodiscard]] QString documentsFolder();

// Makes Qt's own user settings (QtProject.conf: the file and colour dialogs' state) follow
// configHome's rule where Qt's would take a relative path: they go to the folder configHome
// names, or, when it names none, nowhere. The environment is left as it is, for the program's
// own rule to report. Called by each program before its application object exists.
void pointQtSettingsAtConfigHome();

} // namespace UserFolders
