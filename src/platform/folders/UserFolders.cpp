#include "platform/folders/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UserFolders {

namespace {

// Creates path and every missing parent with mode 0700; folders that exist are left as they
// are. True when path is a folder afterwards.
bool makeOwnerOnlyPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false; // a file in the folder's place
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !makeOwnerOnlyPath(parent))
        return false;
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), S_IRWXU) == 0)
        return true;
    return QFileInfo(path).isDir(); // made by someone else in the meantime
}

// Only a path that begins with "/" is absolute here (QDir also counts ":/x", Qt's resources).
bool isAbsolute(const QString &path)
{
    return path.startsWith(u'/');
}

// This process's user in the system's user database; nullptr when it has no entry there.
const passwd *account()
{
    return ::getpwuid(::geteuid());
}

// variable when it holds an absolute path, else HOME joined with fallback.
BaseFolder baseFolder(const char *variable, const QString &fallback)
{
    BaseFolder folder;
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) {
        if (isAbsolute(value)) {
            folder.path = QDir::cleanPath(value);
            return folder;
        }
        folder.ignored.append({QString::fromLatin1(variable), value});
    }
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::rootPath();
    if (!isAbsolute(home)) {
        folder.ignored.append({QStringLiteral("HOME"), home});
        return folder;
    }
    folder.path = QDir::cleanPath(home + u'/' + fallback);
    return folder;
}

} // namespace

BaseFolder configHome()
{
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

BaseFolder dataHome()
{
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

BaseFolder cacheHome()
{
    return baseFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString notPrivate(const QString &path)
{
    if (!isAbsolute(path))
        return QStringLiteral("is a relative path");
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("cannot be looked at (") + qt_error_string(errno) + u')';
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("is no folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("is owned by user ") + QString::number(info.st_uid);
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("is open to group or others (mode 0") +
               QString::number(info.st_mode & 07777, 8) + u')';
    return {};
}

QString makePrivate(const QString &path)
{
    if (!isAbsolute(path))
        return QStringLiteral("is a relative path");
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink() && !makeOwnerOnlyPath(path))
        return QStringLiteral("could not be made");
    return notPrivate(path);
}

ChosenFolder temporaryFolder()
{
    ChosenFolder folder;
    const QString given = qEnvironmentVariable("TMPDIR");
    if (!given.isEmpty()) {
        if (isAbsolute(given) && QFileInfo(given).isDir()) {
            folder.path = QDir::cleanPath(given);
            return folder;
        }
        folder.passedOver.append(
            QStringLiteral("The temporary folder $TMPDIR (") + given +
            (isAbsolute(given) ? QStringLiteral(") is no folder") : QStringLiteral(") is a relative path")) +
            QStringLiteral(" and is passed over."));
    }
    const QString standard = QStringLiteral("/tmp");
    if (QFileInfo(standard).isDir())
        folder.path = standard;
    else
        folder.passedOver.append(
            QStringLiteral("The temporary folder /tmp is no folder; there is no temporary folder."));
    return folder;
}

ChosenFolder runtimeFolder()
{
    ChosenFolder folder;
    const QString given = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!given.isEmpty()) {
        const QString why = notPrivate(given);
        if (why.isEmpty()) {
            folder.path = QDir::cleanPath(given);
            return folder;
        }
        folder.passedOver.append(QStringLiteral("The runtime folder $XDG_RUNTIME_DIR (") + given +
                                 QStringLiteral(") ") + why + QStringLiteral(" and is passed over."));
    }
    const ChosenFolder temporary = temporaryFolder();
    folder.passedOver.append(temporary.passedOver);
    if (temporary.path.isEmpty())
        return folder;
    const passwd *user = account();
    const QString name =
        user && user->pw_name ? QFile::decodeName(user->pw_name) : QString::number(::geteuid());
    const QString own = temporary.path + QStringLiteral("/runtime-") + name;
    const QString why = makePrivate(own);
    if (why.isEmpty())
        folder.path = own;
    else
        folder.passedOver.append(QStringLiteral("The runtime folder ") + own + u' ' + why +
                                 QStringLiteral(" and is passed over."));
    return folder;
}

ChosenFolder pointQtAtRuntimeFolder()
{
    // Both chosen from the environment as the user set it.
    const ChosenFolder temporary = temporaryFolder();
    const ChosenFolder runtime = runtimeFolder();
    // Qt takes $TMPDIR as it is (from the working folder when relative, the root when missing).
    // Under a device nothing can be made, so where there is no temporary folder Qt has none.
    if (temporary.path.isEmpty())
        qputenv("TMPDIR", "/dev/null");
    else if (!temporary.passedOver.isEmpty())
        qputenv("TMPDIR", QFile::encodeName(temporary.path));
    // Qt makes a missing $XDG_RUNTIME_DIR wherever it points; unset, it tries runtime-<user> in the
    // temporary folder, which the rule has found not private when it chose none.
    if (runtime.path.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else if (qEnvironmentVariable("XDG_RUNTIME_DIR") != runtime.path)
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path));
    return runtime;
}

BaseFolder preferencesFolder()
{
    BaseFolder folder = configHome();
    if (!folder.path.isEmpty() && !makeOwnerOnlyPath(folder.path))
        folder.path.clear();
    return folder;
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isAbsolute(documents) && QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    const QString home = qEnvironmentVariable("HOME");
    if (isAbsolute(home))
        return QDir::cleanPath(home);
    // A relative HOME names no folder: the account's own home folder stands for it.
    const passwd *user = account();
    const QString own = user && user->pw_dir ? QFile::decodeName(user->pw_dir) : QString();
    return isAbsolute(own) ? QDir::cleanPath(own) : QDir::rootPath();
}

void pointQtSettingsAtConfigHome()
{
    const BaseFolder folder = configHome();
    if (folder.ignored.isEmpty())
        return; // Qt takes the same folder
    // Where no folder is named the program keeps no preferences, and Qt keeps none either: its
    // files cannot be made under a device.
    const QString path = folder.path.isEmpty() ? QStringLiteral("/dev/null") : folder.path;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

} // namespace UserFolders
