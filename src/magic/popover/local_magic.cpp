/*
 * Settles a request on the spot: neither function touches the model, and perform calls done before
 * it returns.
 */
#include "magic/popover/local_magic.h"

namespace qf::LocalMagic {

void run(const QString& text, EditorModel& model) {
    (void)text;
    (void)model;
}

void perform(const LocalPointed::Outcome& outcome, EditorModel& model, int run, std::function<void()> done) {
    (void)outcome;
    (void)model;
    (void)run;
    // The header's default for done is an empty function, and calling an empty std::function
    // throws.
    if (done) done();
}

}  // namespace qf::LocalMagic
