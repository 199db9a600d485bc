/*
 * Keeps one folder per kind of file in memory and turns free text into a name fit for a save
 * dialog.
 */
#include "ui/file_folders.h"

#include <QDir>
#include <QFileInfo>

namespace velorim::ui {

namespace {

constexpr int MAX_NAME_CHARS = 80;
const QString FORBIDDEN = QStringLiteral("/\\:*?\"<>|");

}  // namespace

QString FileFolders::start_for(FileKind kind, const QString& suggested_name) const {
    const QString folder = folders_.value(static_cast<int>(kind));
    if (suggested_name.isEmpty()) return folder;
    return folder.isEmpty() ? suggested_name : QDir(folder).filePath(suggested_name);
}

void FileFolders::remember(FileKind kind, const QString& chosen_path) {
    if (chosen_path.isEmpty()) return;
    // Only the folder is kept, as an absolute path, so a later change of working directory does
    // not affect it.
    folders_[static_cast<int>(kind)] = QFileInfo(chosen_path).absolutePath();
}

QString suggested_file_name(const QString& source, const QString& fallback) {
    QString name;
    // "a/b: c" becomes "a_b_ c"; control characters such as line breaks are replaced too.
    for (const QChar c : source) name += (FORBIDDEN.contains(c) || c.category() == QChar::Other_Control) ? QChar('_') : c;
    // The second trim is needed because the cut at 80 characters can leave a space at the end.
    name = name.trimmed().left(MAX_NAME_CHARS).trimmed();
    while (name.startsWith('.')) name.remove(0, 1);
    return name.isEmpty() ? fallback : name;
}

}  // namespace velorim::ui
