#pragma once
// The simulator's session configuration: an INI file (named by the environment variable
// AMBRELLIS_DM) that says who logs on, how the log-on ends, and which libraries the session reaches.
//
//   [Session]
//   Logon=ok                 ; "cancel" leaves the security token empty
//   CurrentLibrary=MAINLIB   ; default: the primary library, else the first
//   ChooseLibrary=MAINLIB    ; the answer of the library-selection dialog; empty = cancel
//   Libraries=MAINLIB,OTHER  ; session order (DmLibraries.Item)
//
//   [Library.MAINLIB]
//   File=MAINLIB.sqlite      ; relative to the INI file's folder
//   Engine=sqlserver         ; sqlserver | oracle (fixed when the library is created)
//   VendorCode=1             ; what the SQL object reports (0 exercises the engine fallback)
//   Owner=DOCSADM
//   UserId=DMADMIN
//   PrimaryGroup=DOCS_SUPERVISORS
//   Primary=true
//   SearchLibrary=false
//   Description=Main library
//   DatabaseName=MAINLIB
//   ServerLocation=DMSIM
//   Version=Microsoft SQL Server 2016 - 13.0.5026.0 (X64)
//   ProductVersion=13.0.5026.0
//   CompatibilityLevel=130
//
//   [Library.MAINLIB.UserProperties]
//   DOCSParms.UniqueDocNames=False
//   User.CreateFolder=True
//
// A property value "True"/"False" is a Boolean (reads -1/0), digits a number, anything else text,
// and an empty value is unset.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace amb::dmsim {

enum class Engine { SqlServer, Oracle };

QString EngineName(Engine engine);  // "sqlserver" / "oracle"
std::optional<Engine> ParseEngine(const QString& text);

struct LibraryConfig {
  QString Name;
  QString File;  // absolute path once loaded
  Engine DbEngine = Engine::SqlServer;
  int VendorCode = 1;
  QString Owner = QStringLiteral("DOCSADM");
  QString UserId = QStringLiteral("DMADMIN");
  QString PrimaryGroup = QStringLiteral("DOCS_SUPERVISORS");
  bool Primary = false;
  bool SearchLibrary = false;
  QString Description;
  QString DatabaseName;
  QString ServerLocation = QStringLiteral("DMSIM");
  QString Version = QStringLiteral("Microsoft SQL Server 2016 - 13.0.5026.0 (X64)");
  QString ProductVersion = QStringLiteral("13.0.5026.0");
  QString CompatibilityLevel = QStringLiteral("130");
  std::vector<std::pair<QString, QString>> UserProperties;

  // Defaults that follow from the engine (vendor code 2 for Oracle).
  static LibraryConfig WithDefaults(const QString& name, Engine engine);
};

struct SessionConfig {
  QString Path;  // the INI file
  QString Logon = QStringLiteral("ok");
  QString CurrentLibrary;
  QString ChooseLibrary;
  std::vector<LibraryConfig> Libraries;

  static std::optional<SessionConfig> Load(const QString& path, QString* error);
  bool Save(QString* error) const;

  const LibraryConfig* Find(const QString& libraryName) const;  // case-insensitive, trimmed
  // The library the session starts on: CurrentLibrary, else the primary, else the first.
  QString StartLibrary() const;
};

}  // namespace amb::dmsim
