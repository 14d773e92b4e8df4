#include "platform/core/defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include "platform/core/app_paths.h"
#include "platform/core/whole_file.h"

namespace qf {

Defaults& Defaults::shared() {
    static Defaults instance(appConfigDir() + "/defaults.json");
    return instance;
}

Defaults::Defaults(QString filePath) : path_(std::move(filePath)) { loadLocked(); }

void Defaults::loadLocked() {
    values_ = Json::object();
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray bytes = f.readAll();
    Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    // A damaged settings file must not stop the program; it starts from nothing.
    if (parsed.is_object()) values_ = std::move(parsed);
}

void Defaults::saveLocked() const {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // A value that is not valid UTF-8 (a file name from an older disk, say)
    // must not make every later save throw: it is written with U+FFFD in
    // place of the bad bytes, and every other setting is still kept.
    std::string text = values_.dump(2, ' ', false, Json::error_handler_t::replace);
    // A disk that cannot take the whole file leaves the one before it.
    replaceFileWhole(path_, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

std::optional<Defaults::Json> Defaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

bool Defaults::boolValue(const std::string& key, bool fallback) const {
    auto v = value(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

double Defaults::doubleValue(const std::string& key, double fallback) const {
    auto v = value(key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

long long Defaults::intValue(const std::string& key, long long fallback) const {
    auto v = value(key);
    if (v && (v->is_number_integer() || v->is_number_unsigned())) return v->get<long long>();
    return fallback;
}

std::string Defaults::stringValue(const std::string& key, const std::string& fallback) const {
    auto v = value(key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

void Defaults::set(const std::string& key, Json value) {
    bool differs = false;
    {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        differs = it == values_.end() || *it != value;
        values_[key] = std::move(value);
        saveLocked();
    }
    // Outside the lock: a listener may read the store again.
    if (differs) emit notice_->changed(QString::fromStdString(key));
}

void Defaults::remove(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        if (!values_.erase(key)) return;
        saveLocked();
    }
    emit notice_->changed(QString::fromStdString(key));
}

void Defaults::reload() {
    std::lock_guard lock(mutex_);
    loadLocked();
}

void Defaults::setFilePath(QString filePath) {
    std::lock_guard lock(mutex_);
    path_ = std::move(filePath);
    loadLocked();
}

QString Defaults::filePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

}  // namespace qf
