#include "common/RegistryReader.h"

#include <QHash>

namespace amb {

namespace {

// Hive names as a path spells them (upper-cased) and the codes the key class takes.
int HiveCodeOf(const QString& upperHive) {
  static const QHash<QString, int> kHives = {
      {QStringLiteral("HKEY_CLASSES_ROOT"), host::kClassesRoot},
      {QStringLiteral("HKEY_CURRENT_CONFIG"), host::kCurrentConfig},
      {QStringLiteral("HKEY_CURRENT_USER"), host::kCurrentUser},
      {QStringLiteral("HKEY_LOCAL_MACHINE"), host::kLocalMachine},
      {QStringLiteral("HKEY_USERS"), host::kUsers},
  };
  return kHives.value(upperHive, 0);
}

// Splits off the text before the first "\"; the rest keeps what follows it ("" when there is no "\").
QString TakeElement(QString& rest) {
  const qsizetype backslash = rest.indexOf(u'\\');
  QString element;
  if (backslash >= 0) {
    element = rest.left(backslash);
    rest = rest.mid(backslash + 1);
  } else {
    element = rest;
    rest.clear();
  }
  return element;
}

}  // namespace

QVariant ReadRegistryValue(const QString& Path) {
  return ReadRegistryValue(Path, host::CreateTrelRegistryKey);
}

QVariant ReadRegistryValue(const QString& Path, const RegistryKeyFactory& createKey) {
  QVariant result;
  const qsizetype backslash = Path.indexOf(u'\\');
  if (backslash < 0) return result;
  const int hiveCode = HiveCodeOf(Path.left(backslash).toUpper());
  if (hiveCode == 0) return result;
  QString rest = Path.mid(backslash + 1);

  std::unique_ptr<host::TrelRegistryKey> key = createKey ? createKey() : nullptr;
  if (!key) return result;
  // A hive that will not open leaves the object without a key; every later step then finds nothing,
  // just as each failing step of the walk is passed over.
  key->OpenHive(hiveCode, QString());

  // Every element is tried both as a subkey and as a value name: the walk cannot tell where the
  // keys end. The last value actually read is the answer; a later miss does not clear it.
  for (;;) {
    const QString element = TakeElement(rest);
    if (std::unique_ptr<host::TrelRegistryKey> subKey = key->OpenSubKey(element)) key = std::move(subKey);
    const QVariant value = key->ReadValue(element);
    if (value.isValid()) result = value;
    if (rest.isEmpty() || rest == element) break;
  }
  return result;
}

QString RegistryValueText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return QString::number(value.toDouble(), 'g', 15);
    default:
      return value.toString();
  }
}

}  // namespace amb
