#pragma once

// Where the interface elements Magic points at are on screen. An element
// Magic wants to find (the Magic button, the viewer, the library, the
// inspector, a library item) carries an anchor under a key; the show and the
// thinking overlay ask the registry for the element's rectangle by that key.
// Main thread only; the registry never keeps an element alive.

#include <optional>

#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

namespace qf {

namespace MagicAnchors {
// Lists the element under the key, newest last; an empty key is ignored.
void registerView(QWidget* view, const QString& key);
// The rectangle of the newest element under the key that is on screen (its
// window shown, it and its ancestors visible), in its window's coordinates;
// none when no such element exists.
std::optional<QRect> rect(const QString& key);
}  // namespace MagicAnchors

// Puts an element in the registry under a key, now and each time it is shown
// again (so the one on screen is the newest). It takes no input: the element
// keeps every click.
class MagicAnchor : public QObject {
    Q_OBJECT
public:
    MagicAnchor(QString key, QWidget* element);
    const QString& key() const { return key_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString key_;
};

}  // namespace qf
