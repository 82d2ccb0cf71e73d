#include <gtest/gtest.h>

#include <filesystem>

#include "../db/dbtestutil.h"
#include "site/mainlogic.h"

// A circuit code longer than three characters: the scheme windows ask for "skorna" and the
// first three characters, so that alias must lead to the circuit's scheme directory as well.
TEST(CircuitAliases, LongCodesGetTheAliasTheSchemeWindowsUse) {
    dbtest::TempDir dir;
    std::filesystem::create_directory(dir / "vesk10345");
    std::filesystem::create_directory(dir / "vesk103");
    std::filesystem::create_directory(dir / "vesk501");
    db::Session session(dir / "session.ini");
    site::CircuitDirList list;
    list.entries.push_back({dir / "vesk10345", "skorna1034", "10345", 1});
    list.entries.push_back({dir / "vesk501", "skorna501", "501", 1});
    list.entries.push_back({dir / "vesk50199", "skorna5019", "50199", 1});  // 501 is a circuit of its own
    site::RegisterCircuitAliases(list, session);
    EXPECT_EQ(session.aliasPath("skorna1034"), dir / "vesk10345");
    EXPECT_EQ(session.aliasPath("skorna103"), dir / "vesk103");
    EXPECT_EQ(session.aliasPath("skorna501"), dir / "vesk501");
    db::Session reread(dir / "session.ini");
    EXPECT_TRUE(reread.hasAlias("skorna103"));
}
