#pragma once
// Where the file dialogs open: the folder last used for each kind of file (data, project,
// export), for as long as the program runs, and the file name a save dialog suggests.
#include <QHash>
#include <QString>

namespace velorim::ui {

enum class FileKind { data, project, exported };

class FileFolders {
public:
    // The folder last used for `kind` (empty when none yet), joined with `suggested_name` when given.
    QString start_for(FileKind kind, const QString& suggested_name = {}) const;
    // Remembers the folder of a chosen file.
    void remember(FileKind kind, const QString& chosen_path);

private:
    QHash<int, QString> folders_;
};

// A file name made of a figure title or a project name: characters no file system takes become
// "_", spaces at the ends go, and the name stays short; `fallback` when nothing is left.
QString suggested_file_name(const QString& source, const QString& fallback);

}  // namespace velorim::ui
