#include "support/decimal_comma.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace qf::test {

std::optional<QProcessEnvironment> withDecimalComma(QProcessEnvironment env, const QString& folder) {
    const QString name = "de_DE.UTF-8";
    QDir().mkpath(folder);
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", QDir(folder).filePath(name)});
    if (!localedef.waitForStarted(10'000)) return std::nullopt;
    localedef.waitForFinished(-1);  // the test's own time limit bounds it
    // localedef warns about a few source details and still writes the locale.
    if (!QFileInfo::exists(QDir(folder).filePath(name + "/LC_NUMERIC"))) return std::nullopt;
    env.insert("LOCPATH", folder);
    env.insert("LC_ALL", name);
    env.insert("LANG", name);
    return env;
}

}  // namespace qf::test
