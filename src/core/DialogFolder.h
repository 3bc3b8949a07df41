#pragma once
// Where a file dialog starts: in the folder of the file that the last file dialog of this run
// chose, else in the user's documents folder (the home folder when there is none). The
// start-up object makes one and hands it to every file dialog of the program, so that a dialog
// opens where the user last worked, whichever dialog that was. GUI thread only.

#include <QString>

class DialogFolder {
public:
    // The folder to start in, absolute. A remembered folder that has gone since is passed over.
    [[nodiscard]] QString startFolder() const;
    // The path a save dialog proposes for a new file called `fileName`: startFolder()/fileName.
    [[nodiscard]] QString proposedPath(const QString &fileName) const;
    // A dialog chose `path` (a file, absolute): later dialogs start in its folder. An empty or
    // relative path (a cancelled dialog) changes nothing.
    void chosen(const QString &path);

private:
    QString mLastFolder;
};
