/*
 * Tests MessageLog's two line lists: LogMessage appends to both, clearVisible and appendVisible
 * touch only the visible one, and ClearLog empties both. setVisibleText stands for user typing: it
 * splits on line ends, and visibleContains searches that text case-sensitively.
 */
#include <gtest/gtest.h>

#include "core/MessageLog.h"

using namespace servoprog;

TEST(MessageLog, LogAppendsToBothListsClearEmptiesBoth) {
    MessageLog log;
    log.LogMessage("V3.6.0");
    log.LogMessage("");  // an empty text is an empty line in both lists
    EXPECT_EQ(log.visibleLines(), (std::vector<std::string>{"V3.6.0", ""}));
    EXPECT_EQ(log.hiddenLines(), log.visibleLines());
    log.clearVisible();
    log.appendVisible("37%");
    EXPECT_EQ(log.visibleLines(), (std::vector<std::string>{"37%"}));
    EXPECT_EQ(log.hiddenLines().size(), 2u);
    log.ClearLog();
    EXPECT_TRUE(log.visibleLines().empty());
    EXPECT_TRUE(log.hiddenLines().empty());
}

TEST(MessageLog, TypedTextIsSearchedCaseSensitively) {
    MessageLog log;
    log.LogMessage("Adapter plug-in!");
    // The "\r\n" ending adds no empty third line, and visibleText joins the lines back with plain
    // "\n".
    log.setVisibleText("Adapter plug-in!\nvk316 and more\r\n");
    EXPECT_EQ(log.visibleLines().size(), 2u);
    EXPECT_TRUE(log.visibleContains("vk316"));
    EXPECT_FALSE(log.visibleContains("VK316"));
    EXPECT_EQ(log.visibleText(), "Adapter plug-in!\nvk316 and more");
}
