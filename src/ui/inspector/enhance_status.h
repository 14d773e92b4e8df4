#pragma once

// The voice-isolation section's progress: a small spinner and the mean
// percentage of the isolated-voice renders running for the section's media.
// It shows nothing, and takes no space, while none of them runs.

#include <map>
#include <optional>
#include <set>

#include <QPointer>
#include <QWidget>

#include "platform/core/uuid.h"

class QVariantAnimation;

namespace qf {
class MediaStore;
}

namespace qf::inspector {

// The mean progress of the files that have a render running, as a whole
// percentage (halves away from zero); none when none runs.
std::optional<int> enhancePercent(const std::map<Uuid, double>& progress, const std::set<Uuid>& files);

class EnhanceStatus : public QWidget {
    Q_OBJECT
public:
    EnhanceStatus(MediaStore& media, std::set<Uuid> files, QWidget* parent = nullptr);
    std::optional<int> percent() const { return percent_; }
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();
    QPointer<MediaStore> media_;
    std::set<Uuid> files_;
    std::optional<int> percent_;
    double spin_ = 0;
    double shown_ = 0;  // the fade, 0 … 1
    QVariantAnimation* turning_;
};

}  // namespace qf::inspector
