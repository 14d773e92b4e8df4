/*
 * Builds the credit line from one table of text runs and shows it in a modal box under the app's
 * name and version. The plain and the rich form walk the same table, so a wording change there
 * reaches both.
 */
#include "app/about_panel.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

#include "platform/core/version.h"

namespace qf::AboutPanel {

namespace {

struct Run {
    const char* text;
    const char* link;  // none: plain text
};

constexpr Run kRuns[] = {{"Uses ", nullptr}, {"FFmpeg", kFFmpegURL}, {", licensed under the ", nullptr},
                         {"LGPL 2.1", kLGPLURL}};

}  // namespace

QString creditsText() {
    QString s;
    for (const auto& r : kRuns) s += r.text;
    return s;
}

QString creditsHtml() {
    QString body;
    for (const auto& r : kRuns) {
        const QString text = QString(r.text).toHtmlEscaped();
        // A run without a link gets an empty QUrl, which fails the test below. Strict parsing
        // makes a malformed address fail it too, and the run then appears as plain text.
        const QUrl url = r.link ? QUrl(r.link, QUrl::StrictMode) : QUrl();
        // A run is linked only when its address is a valid URL.
        if (url.isValid() && !url.isEmpty()) {
            // Both values go into one arg() call: chained calls would take a "%2F" inside the
            // encoded address for the second placeholder.
            body += QString("<a href=\"%1\" style=\"color: palette(window-text); text-decoration: underline;\">%2</a>")
                        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text);
        } else {
            body += text;
        }
    }
    return "<p align=\"center\" style=\"font-size: small;\">" + body + "</p>";
}

void show(QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::translate("About", "About Quillframe"));
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box.setTextFormat(Qt::RichText);
    box.setText(QString("<p align=\"center\"><b>%1</b><br>%2 %3</p>")
                    .arg(kAppName, QApplication::translate("About", "Version"), kAppVersion) +
                creditsHtml());
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    for (QLabel* label : box.findChildren<QLabel*>()) label->setOpenExternalLinks(true);
    box.exec();
}

}  // namespace qf::AboutPanel
