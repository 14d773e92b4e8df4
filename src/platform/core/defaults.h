#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

namespace qf {

// Announces each change of a Defaults store, so that whatever shows a setting
// follows it at once wherever it was changed. Emitted on the thread that made
// the change, after the value is stored.
class DefaultsNotice : public QObject {
    Q_OBJECT
signals:
    void changed(const QString& key);
};

// The user's settings: one JSON object in "defaults.json" of the config folder,
// keeping each value's JSON type (a Boolean stays a Boolean). Every change is
// written at once, atomically. Safe to use from any thread.
class Defaults {
public:
    using Json = nlohmann::json;

    // The process-wide store, at appConfigDir()/defaults.json.
    static Defaults& shared();

    explicit Defaults(QString filePath);

    std::optional<Json> value(const std::string& key) const;
    bool has(const std::string& key) const { return value(key).has_value(); }

    // Typed reads: a stored value of another type reads as the fallback.
    bool boolValue(const std::string& key, bool fallback = false) const;
    double doubleValue(const std::string& key, double fallback = 0) const;
    long long intValue(const std::string& key, long long fallback = 0) const;
    std::string stringValue(const std::string& key, const std::string& fallback = {}) const;

    // Both announce the key through notice() when the stored value changed.
    void set(const std::string& key, Json value);
    void remove(const std::string& key);
    DefaultsNotice& notice() const { return *notice_; }

    // Reads the file again (tests, or after the path changed).
    void reload();
    // Points the store at another file and reloads; for tests.
    void setFilePath(QString filePath);
    QString filePath() const;

private:
    void loadLocked();
    void saveLocked() const;

    mutable std::mutex mutex_;
    QString path_;
    Json values_ = Json::object();
    std::unique_ptr<DefaultsNotice> notice_ = std::make_unique<DefaultsNotice>();
};

}  // namespace qf
