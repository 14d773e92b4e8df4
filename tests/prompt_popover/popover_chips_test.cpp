// The model and effort chips: their labels and badges, what picking a model
// does to the effort, stored choices that no longer exist, an agent without
// models, and the choice kept per agent.

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "prompt/popover/model_chips.h"
#include "popover_fixture.h"

namespace qf::test {
namespace {

using Kind = MagicAgent::Kind;

// Common ground for the tests that build a chips row. The row reads the stored choice from
// `defaults` and, for ChatGPT, its models from Codex's cache file under the home folder, so a test
// writes both before it creates the row.
class PopoverChipsTest : public PopoverFixture {
protected:
    QString home() const { return AgentConnect::shared().home; }
    // Codex's own list: Sol with every level but the top one, Luna with two.
    void codexCache() {
        writeFile(".codex/models_cache.json", R"({"models": [
            {"slug": "gpt-6.2-sol", "supported_reasoning_levels": [{"effort": "low"}, {"effort": "medium"},
             {"effort": "high"}, {"effort": "xhigh"}], "default_reasoning_level": "medium"},
            {"slug": "gpt-6-luna", "supported_reasoning_levels": [{"effort": "low"}, {"effort": "medium"}],
             "default_reasoning_level": "low"}]})");
    }
    // Makes a menu easy to compare as a list: an item with a badge reads "Low | Quickest", one
    // without reads just "Medium".
    static QStringList titles(const std::vector<ModelChipsRow::Item>& items) {
        QStringList out;
        for (const auto& i : items) out << (i.badge.isEmpty() ? i.title : i.title + " | " + i.badge);
        return out;
    }
    // Gives the first ticked title, or an empty string when nothing is ticked; a second tick would
    // go unnoticed.
    static QString checked(const std::vector<ModelChipsRow::Item>& items) {
        for (const auto& i : items)
            if (i.checked) return i.title;
        return {};
    }
};

// These rules are static functions, so they are checked without a row, stored choices or a cache
// file.
TEST(ModelChipRules, EffortLabelsBadgesAndTheEffortKeptAfterAModelPick) {
    // Only "xhigh" has a label of its own wording. An effort the program does not know, "turbo",
    // is shown with a capital letter, and an empty one stays empty.
    const std::vector<std::pair<QString, QString>> labels{
        {"xhigh", "Extra high"}, {"low", "Low"}, {"medium", "Medium"}, {"max", "Max"}, {"", ""}, {"turbo", "Turbo"}};
    for (const auto& [effort, label] : labels) EXPECT_EQ(ModelChips::effortLabel(effort), label) << effort.toStdString();
    EXPECT_EQ(ModelChips::effortBadge("low"), "Quickest");
    EXPECT_EQ(ModelChips::effortBadge("max"), "Slowest");
    EXPECT_EQ(ModelChips::effortBadge("high"), "");

    // Model a offers low, medium and high; b offers low and max with low as its default. So "high"
    // survives picking a, but turns into "low" for b. An id that is not in the list changes
    // nothing.
    const std::vector<AgentChoices::ModelOption> options{{"a", "A", "", {"low", "medium", "high"}, "medium"},
                                                         {"b", "B", "", {"low", "max"}, "low"}};
    EXPECT_EQ(ModelChips::effortAfterPicking(options, "a", "high"), "high") << "offered: kept";
    EXPECT_EQ(ModelChips::effortAfterPicking(options, "b", "high"), "low") << "not offered: the model's default";
    EXPECT_EQ(ModelChips::effortAfterPicking(options, "gone", "high"), "high") << "unknown model: left alone";
    EXPECT_EQ(ModelChips::modelHelp(Kind::chatgpt), "Which ChatGPT model makes the edit");
    EXPECT_EQ(ModelChips::effortHelp(Kind::claude), "How hard Claude thinks: higher is slower and uses more of your plan");
}

// Nothing is stored at first, so the chips show the first model in the cache, Sol, and its default
// effort, medium.
TEST_F(PopoverChipsTest, PickingAModelKeepsAnOfferedEffortAndOtherwiseTakesTheDefault) {
    codexCache();
    ModelChipsRow chips(Kind::chatgpt, *defaults, home());
    EXPECT_EQ(chips.modelChip()->title(), "GPT-6.2-Sol");
    EXPECT_EQ(chips.effortChip()->title(), "Medium");
    EXPECT_EQ(titles(chips.modelItems()), QStringList({"GPT-6.2-Sol", "GPT-6-Luna"}));

    chips.pickEffort("xhigh");
    EXPECT_EQ(chips.effortChip()->title(), "Extra high");
    chips.pickModel("gpt-6-luna");
    EXPECT_EQ(chips.modelChip()->title(), "GPT-6-Luna");
    EXPECT_EQ(chips.effortChip()->title(), "Low") << "Luna has no extra high: its default";
    EXPECT_EQ(defaults->stringValue("magicModel.chatgpt"), "gpt-6-luna");
    // A model pick stores the effort along with the model, so the replaced "xhigh" does not linger
    // beside a model that lacks it.
    EXPECT_EQ(defaults->stringValue("magicEffort.chatgpt"), "low");
    chips.pickModel("gpt-6.2-sol");
    // Going back to Sol does not bring "xhigh" back: the effort in force is now "low", and the one
    // before it is not remembered.
    EXPECT_EQ(chips.effortChip()->title(), "Low") << "Sol offers low: kept";
    EXPECT_EQ(titles(chips.effortItems()), QStringList({"Low | Quickest", "Medium", "High", "Extra high"}));
    EXPECT_EQ(checked(chips.effortItems()), "Low");
    EXPECT_EQ(defaults->stringValue("magicModel.claude"), "") << "each agent keeps its own choice";
}

TEST_F(PopoverChipsTest, TheMenusShowTheOptionsTickTheChoiceAndStoreAPick) {
    ModelChipsRow chips(Kind::claude, *defaults, home());
    chips.show();
    chips.modelChip()->popUp();
    QMenu* menu = chips.modelChip()->openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    QAction* haiku = nullptr;
    for (QAction* a : menu->actions()) {
        // Separators have no option to compare, so they are left out of `texts`. The tab in the
        // texts below parts the name from its badge.
        if (a->isSeparator()) continue;
        texts << a->text();
        if (a->text().startsWith("Haiku")) haiku = a;
    }
    EXPECT_EQ(texts, QStringList({"Opus 5.5\tBest edits", "Sonnet 5.5\tFast", "Haiku 5.5\tFastest",
                                  "Fable 5.2\tMost capable"}));
    // This index counts all actions, including the separators that `texts` skips.
    EXPECT_TRUE(menu->actions().at(1)->isChecked()) << "the chosen model carries the tick";
    ASSERT_NE(haiku, nullptr);
    // trigger runs the action without closing the menu as a real click would, so the menu is
    // hidden by hand afterwards.
    haiku->trigger();
    menu->hide();
    processEvents();
    EXPECT_EQ(defaults->stringValue("magicModel.claude"), "claude-haiku-5-5");
    EXPECT_EQ(chips.modelChip()->title(), "Haiku 5.5");

    chips.effortChip()->popUp();
    QMenu* efforts = chips.effortChip()->openMenu();
    ASSERT_NE(efforts, nullptr);
    QAction* max = nullptr;
    for (QAction* a : efforts->actions())
        if (a->text().startsWith("Max")) max = a;
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->text(), "Max\tSlowest");
    max->trigger();
    efforts->hide();
    processEvents();
    EXPECT_EQ(defaults->stringValue("magicEffort.claude"), "max");
    EXPECT_EQ(defaults->stringValue("magicModel.claude"), "claude-haiku-5-5") << "an effort pick keeps the model";
    EXPECT_EQ(chips.effortChip()->title(), "Max");
}

// A stored id that is no longer offered is only read as the first model; the stored value stays as
// it was until a pick replaces it.
TEST_F(PopoverChipsTest, AStoredModelThatIsGoneReadsAsTheFirstUntilTheUserPicks) {
    defaults->set("magicModel.claude", "claude-opus-3");
    defaults->set("magicEffort.claude", "max");
    ModelChipsRow chips(Kind::claude, *defaults, home());
    EXPECT_EQ(chips.modelChip()->title(), "Opus 5.5");
    EXPECT_EQ(chips.effortChip()->title(), "Max") << "the first model offers the stored effort";
    EXPECT_EQ(checked(chips.modelItems()), "Opus 5.5");
    EXPECT_EQ(defaults->stringValue("magicModel.claude"), "claude-opus-3");
}

// The cache file can be read, but no entry is usable, so the list of models is empty and with it
// the list of efforts.
TEST_F(PopoverChipsTest, AnAgentWithoutModelsShowsDefaultAndEmptyMenus) {
    // Codex's cache lists none of the models this program knows.
    writeFile(".codex/models_cache.json", R"({"models": [{"slug": "gpt-4"}]})");
    ModelChipsRow chips(Kind::chatgpt, *defaults, home());
    EXPECT_EQ(chips.modelChip()->title(), "Default");
    EXPECT_EQ(chips.effortChip()->title(), "");
    EXPECT_TRUE(chips.modelItems().empty());
    EXPECT_TRUE(chips.effortItems().empty());
    // Only the gauge and the chevron: narrower than a chip with a title.
    EXPECT_LT(chips.effortChip()->width(), chips.modelChip()->width());
    // The height does not depend on the title, so the chip keeps its 24 pixels with an empty one.
    EXPECT_EQ(chips.effortChip()->height(), 24);
}

// The row exists before the choice is changed through AgentChoices, and no events are run in
// between, so the chips have to show the new values at once.
TEST_F(PopoverChipsTest, AChoiceMadeElsewhereShowsOnTheChips) {
    ModelChipsRow chips(Kind::claude, *defaults, home());
    AgentChoices::setModel("claude-sonnet-5-5", "xhigh", Kind::claude, *defaults);
    EXPECT_EQ(chips.modelChip()->title(), "Sonnet 5.5");
    EXPECT_EQ(chips.effortChip()->title(), "Extra high");
}

}  // namespace
}  // namespace qf::test
