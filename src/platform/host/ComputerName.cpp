#include "platform/host/ComputerName.h"

#include <QSysInfo>

namespace amb::host {

QString ComputerName() {
  const QString name = QSysInfo::machineHostName();  // "" when the lookup fails
  const qsizetype end = name.indexOf(QChar(u'\0'));
  return end < 0 ? name : name.left(end);
}

}  // namespace amb::host
