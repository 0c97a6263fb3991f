#pragma once
// The per-user settings store: text values addressed by application, section and key, read with a
// default, written and deleted. Each application is one INI file in the store's folder.
#include <QString>
#include <QStringList>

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

  const QString& Folder() const { return folder_; }

 private:
  QString FileOf(const QString& application) const;
  QString folder_;
};

}  // namespace amb
