#include "ui/file_names.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>

namespace ui {
namespace {

constexpr QChar kReplacement(0xFFFD);

// The entry of `folder` that shows as `shown`: its own name if it is the only one, the
// converted name if none does (a new file, whose name the user typed), empty if several do.
std::string MatchEntry(const std::string& folder, const QString& shown) {
  std::string match = QFile::encodeName(shown).toStdString();
  DIR* listing = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (listing == nullptr) return match;
  int matches = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (QFile::decodeName(entry->d_name) == shown && matches++ == 0) match = entry->d_name;
  }
  ::closedir(listing);
  return matches > 1 ? std::string() : match;
}

}  // namespace

std::string FileSystemPath(const QString& shown) {
  if (!shown.contains(kReplacement)) return QFile::encodeName(shown).toStdString();
  const QStringList parts = shown.split(u'/');
  std::string path;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) path += '/';
    if (!parts[i].contains(kReplacement)) {
      path += QFile::encodeName(parts[i]).toStdString();
      continue;
    }
    const std::string folder = path.empty() ? std::string(".") : path.substr(0, path.size() - 1);
    const std::string entry = MatchEntry(folder, parts[i]);
    if (entry.empty()) return {};
    path += entry;
  }
  return path;
}

QString ShownPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace ui
