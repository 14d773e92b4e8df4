#pragma once

#include <optional>

#include <QProcessEnvironment>
#include <QString>

namespace qf::test {

// `env` with a locale that writes numbers with a decimal comma (de_DE.UTF-8)
// for the process it starts: compiled from the system's locale sources into
// `folder` with localedef, so no locale need be installed. Nothing when this
// system has no such source or no localedef.
std::optional<QProcessEnvironment> withDecimalComma(QProcessEnvironment env, const QString& folder);

}  // namespace qf::test
