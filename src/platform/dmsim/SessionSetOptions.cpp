/*
 * Answers whether a SQL Server SET option, given by its name already upper-cased, is one the
 * simulator lets pass because it changes nothing the simulator keeps.
 */
#include "platform/dmsim/SessionSetOptions.h"

#include <QSet>

namespace amb::dmsim::detail {

bool IsHarmlessSetOption(const QString& upper) {
  // Built once, on the first call. The lookup is exact and case-sensitive, so the caller must
  // upper-case the name first: "nocount" is not found, "NOCOUNT" is.
  static const QSet<QString> options = {QStringLiteral("DATEFORMAT"),
                                        QStringLiteral("NOCOUNT"),
                                        QStringLiteral("XACT_ABORT"),
                                        QStringLiteral("LOCK_TIMEOUT"),
                                        QStringLiteral("ANSI_NULLS"),
                                        QStringLiteral("ANSI_WARNINGS"),
                                        QStringLiteral("ANSI_PADDING"),
                                        QStringLiteral("QUOTED_IDENTIFIER"),
                                        QStringLiteral("DATEFIRST"),
                                        QStringLiteral("LANGUAGE"),
                                        QStringLiteral("CONCAT_NULL_YIELDS_NULL"),
                                        QStringLiteral("ARITHABORT"),
                                        QStringLiteral("DEADLOCK_PRIORITY")};
  return options.contains(upper);
}

}  // namespace amb::dmsim::detail
