#pragma once
// The per-user settings store: text values addressed by application, section and key, read with a
// default, written and deleted. Each application is one INI file in the store's folder.
//
// Each file is opened once for the store's life. Writes are kept in memory and reach the file at
// Sync(), when the event loop next runs, or when the store is let go; a read first takes up what
// another process wrote since, unless writes of this store are still waiting for the file.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class QSettings;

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
  // Deletes one key, or the whole section when the key is empty.
  void DeleteSetting(const QString& application, const QString& section, const QString& key = {});
  QStringList Keys(const QString& application, const QString& section) const;
  // Writes what is waiting and takes up what other processes wrote, for every file opened.
  void Sync();

  const QString& Folder() const { return folder_; }

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  ~SettingsStore();

 private:
  struct OpenFile {
    std::unique_ptr<QSettings> settings;
    bool unsaved = false;
  };
  OpenFile& FileOf(const QString& application) const;
  QSettings& ForReading(const QString& application) const;
  QSettings& ForWriting(const QString& application);

  QString folder_;
  mutable std::map<QString, OpenFile> files_;
};

}  // namespace amb
