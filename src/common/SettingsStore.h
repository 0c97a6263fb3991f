#pragma once
// The per-user settings store: text values addressed by application, section and key, read with a
// default, written and deleted. Each application is one INI file in the store's folder.
//
// Writes are kept in memory and reach the file at Sync(), when the event loop next runs, or when the
// store is let go; a read first takes up what another process wrote since, unless writes of this
// store are still waiting for the file. A value saved as this store first gave it (the default, where
// the file had none), as it last saved it or as the copy shows it is no change: it is written only where
// the file holds no value for the key, and another process's change made meanwhile stays; a key the
// file held and someone removed since stays removed. A save replaces the
// file only with a whole new one: a save that fails (a full disk, a file-size limit, a file made read-only)
// leaves the file as it was, keeps the writes waiting and is reported. Processes sharing the folder save one
// at a time, each taking up what the one before wrote. A file that is there but cannot be read or is not a
// settings file, or a link to a file that cannot be reached, is never taken as empty nor replaced.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "files/IniText.h"

class QObject;

namespace amb {

inline const QString kProductName = QStringLiteral("Ambrellis Ruruvidodav For OpenText eDOCS");
inline const QString kTrelApplication = QStringLiteral("TREL");

class SettingsStore {
 public:
  // The folder holding the store; empty means the user's default (or $AMBRELLIS_SETTINGS_DIR).
  explicit SettingsStore(QString folder = {});

  QString GetSetting(const QString& application, const QString& section, const QString& key,
                     const QString& defaultValue = {}) const;
  void SaveSetting(const QString& application, const QString& section, const QString& key,
                   const QString& value);
  // The value a copy shows for a key it took up, in the form it saves it ("-1" for a flag read as
  // "1", a default the file lacks): saved unchanged, it is no change of the copy's.
  void TakeAsShown(const QString& application, const QString& section, const QString& key,
                   const QString& value);
  // Deletes one key, or the whole section when the key is empty.
  void DeleteSetting(const QString& application, const QString& section, const QString& key = {});
  QStringList Keys(const QString& application, const QString& section) const;
  // Writes what is waiting and takes up what other processes wrote, for every file opened. False when
  // a file could not be saved.
  bool Sync();

  // Why the application's file cannot be used, or empty: it is there but cannot be read, or its text
  // is not a settings file's. Its reads give their defaults and its saves are refused until it can
  // be used again.
  QString Unusable(const QString& application) const;
  QString FilePath(const QString& application) const;
  // The lines of the application's file that are neither a section, a key nor a comment (an edit by
  // hand), which were skipped, as "line <n> (<text>)".
  QStringList SkippedLines(const QString& application) const;
  // Why the store's folder cannot be made, in the system's words, or empty.
  const QString& FolderFault() const { return folderFault_; }

  // Where a failed save is told, once until that file is saved again; without one, standard error.
  void SetSaveFailureReport(std::function<void(const QString& text)> report) { report_ = std::move(report); }

  const QString& Folder() const { return folder_; }

  // SaveSetting, or TakeAsShown for what a window shows as it opens: one walk of a window's settings
  // serves both.
  using Writer = void (SettingsStore::*)(const QString& application, const QString& section,
                                         const QString& key, const QString& value);

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  ~SettingsStore();

 private:
  // A write waiting for the file: a key set or removed, or a whole section removed.
  struct Change {
    QString key;
    std::optional<QString> value;
    bool wholeSection = false;
    bool onlyWhereNone = false;  // a value the copy did not change: it fills a key the file lacks
  };
  // What tells a changed file: a save replaces it, another process may rewrite it in place.
  struct FileStamp {
    bool exists = false;
    int error = 0;  // why it could not be looked at, when that is not its absence
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;  // a rename or a change of mode
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct OpenFile {
    QString path;
    IniValues values;  // as on the file when last read or saved, with the waiting changes made
    std::vector<Change> waiting;
    std::optional<FileStamp> stamp;  // none until read
    QString unusable;                // why the file as it is now cannot be taken up
    QStringList skipped;             // its lines that are no section, key nor comment
    // Each key's value as this store first gave it (its default, where the file had none) or last
    // was given it; a deleted key has none until it is read again.
    std::map<QString, QString> seen;
    // The keys the file held whenever this store read or saved it: one of them gone from the file
    // was removed by someone, and a value this copy only showed does not bring it back.
    std::set<QString> held;
    bool failureReported = false;
  };
  OpenFile& ForReading(const QString& application) const;
  OpenFile& ForWriting(const QString& application);
  bool Save(OpenFile& file);
  // `step`: what the user can do about it, when the reason names one.
  void ReportFailedSave(OpenFile& file, const QString& reason, const QString& step = {});
  static FileStamp StampOf(const QString& path);
  static void ReadFile(OpenFile& file);

  QString folder_;
  QString folderFault_;
  mutable std::map<QString, OpenFile> files_;
  std::function<void(const QString&)> report_;
  std::unique_ptr<QObject> saveSoon_;  // the event loop's save, let go with the store
  bool saveScheduled_ = false;
};

}  // namespace amb
