#include <gtest/gtest.h>

#include <thread>

#include "scheme/objectheap.h"
#include "support/fixtures.h"

using namespace scheme;

namespace {

class ObjectHeap : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures::registerClasses(); }
    void SetUp() override {
        if (!objectheap::usesBlocks()) GTEST_SKIP() << "objects stay on the general heap in this build";
        m_before = objectheap::blocksInUse();
    }
    [[nodiscard]] size_t taken() const { return objectheap::blocksInUse() - m_before; }

    // Lines and texts, some with texts long enough to leave the object's own memory.
    static std::vector<std::unique_ptr<TShemObject>> make(size_t n) {
        std::vector<std::unique_ptr<TShemObject>> out;
        for (size_t i = 0; i < n; ++i) {
            if (i % 3 == 0) {
                auto t = std::make_unique<TShemText>();
                t->Text = std::string(i % 60, 'x');
                out.push_back(std::move(t));
            } else {
                out.push_back(fixtures::line({int32_t(i), 0}, {int32_t(i) + 10, 5}));
            }
        }
        return out;
    }

    size_t m_before = 0;
};

}  // namespace

// Objects made together lie in blocks, in the order they were made; a block goes back when its
// last object is deleted, whichever thread deletes it and whether or not the scope has ended.
TEST_F(ObjectHeap, BlocksGoBackWithTheirLastObject) {
    std::vector<std::unique_ptr<TShemObject>> objects;
    {
        const objectheap::BlockScope together;
        const objectheap::BlockScope inner;  // adds nothing
        // The only object of a block that still takes objects is deleted: the block stays.
        auto first = fixtures::line({1, 1}, {2, 2});
        ASSERT_EQ(taken(), 1u);
        first.reset();
        EXPECT_EQ(taken(), 1u);
        objects = make(5000);
    }
    ASSERT_GT(taken(), 1u);
    for (size_t i = 1; i < 200; ++i)
        EXPECT_LT(objects[i - 1].get(), objects[i].get()) << i;  // one after another in the first block

    // The objects of every second block go, on another thread; then the rest, here.
    std::thread other([&] {
        for (size_t i = 0; i < objects.size(); i += 2) objects[i].reset();
    });
    other.join();
    EXPECT_GT(taken(), 0u);
    for (auto& o : objects) o.reset();
    EXPECT_EQ(taken(), 0u);

    // Outside a scope: the general heap.
    auto loose = make(100);
    EXPECT_EQ(taken(), 0u);
}

// A list that loads puts its objects in blocks and gives them all back when it goes, also when
// loading fails half way.
TEST_F(ObjectHeap, ListsGiveBackTheirBlocks) {
    std::vector<uint8_t> bytes;
    {
        fixtures::SchemeSpec written;
        for (auto& o : make(3000)) written.objects.push_back(std::move(o));
        bytes = fixtures::schemeBytes(written);
    }
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "whole");
        std::vector<uint8_t> b = bytes;
        if (broken) b.resize(b.size() / 2);
        scheme::TShemFileObjStream s("", "");
        s.setBytes(b);
        try {
            s.OpenRead();
            auto list = s.ReadObjectAs<TShemList>();
            EXPECT_FALSE(broken);
            EXPECT_EQ(list->count(), 3000);
            EXPECT_GT(taken(), 0u);
        } catch (const stream::Exception&) {
            EXPECT_TRUE(broken);
        }
        EXPECT_EQ(taken(), 0u);
    }
}
