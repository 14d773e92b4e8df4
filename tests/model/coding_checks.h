#pragma once

// Small checks shared by the record coding tests.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json_coding.h"

namespace qf::test {

inline std::vector<std::string> keysOf(const json::Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Writes a record to JSON text and reads it back.
template <class T>
T throughText(const T& value) {
    return json::fromJson<T>(json::Json::parse(json::toJson(value).dump()));
}

// Every required key of a record, taken away in turn or set to null, fails the read.
template <class T>
void expectRequired(const T& value, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        json::Json j = json::toJson(value);
        ASSERT_TRUE(j.contains(key)) << key;
        j.erase(key);
        EXPECT_THROW(json::fromJson<T>(j), json::CodingError) << "missing " << key;
        j[key] = nullptr;
        EXPECT_THROW(json::fromJson<T>(j), json::CodingError) << "null " << key;
    }
}

// Each change to the JSON of a valid record fails the read.
template <class T>
void expectEveryChangeFails(const T& valid,
                            std::initializer_list<std::pair<const char*, std::function<void(json::Json&)>>> changes) {
    for (const auto& [what, change] : changes) {
        json::Json j = json::toJson(valid);
        change(j);
        EXPECT_THROW(json::fromJson<T>(j), json::CodingError) << what;
    }
}

}  // namespace qf::test
