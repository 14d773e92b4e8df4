/*
 * Writes a remembered request to JSON under three keys, reads it back by the same keys, and feeds
 * the same three fields to a hash.
 */
#include "model/magic_history.h"

namespace qf {

void MagicHistory::Entry::encode(json::ObjectWriter& w) const { w.put("text", text).put("tab", tab).put("date", date); }

MagicHistory::Entry MagicHistory::Entry::decode(const json::ObjectReader& r) {
    return Entry{.text = r.required<std::string>("text"),
                 .tab = r.required<std::string>("tab"),
                 .date = r.required<json::Date>("date")};
}

void MagicHistory::Entry::hashInto(Hasher& h) const { h.add(text).add(tab).add(date.sinceReferenceDate); }

}  // namespace qf
