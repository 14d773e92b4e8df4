#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qf::test {

// A fresh folder removed when the test ends, with whatever it holds (names
// that are not UTF-8 too, which QTemporaryDir leaves behind).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    std::string str(const QString& name = {}) const {
        return (name.isEmpty() ? path() : file(name)).toStdString();
    }

private:
    QTemporaryDir dir_;
};

// Writes bytes to a file, creating its folders; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace qf::test
