/*
 * Tests the object stream's byte layout and its reading. A stream holds the signature "ACSTREAM",
 * a word 0 at offset 8, the class table's offset at 12 and objects from 16. The class table is a
 * count followed by entries, each a length byte, a name and a 32-bit index. Helpers write two
 * parts, wrap bytes in a reading stream and patch little-endian words in place, so each test can
 * damage one field and expect its message. Classes are registered once for the suite before any
 * read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "scheme/shemfile.h"
#include "support/fixtures.h"

using stream::TacObjStream;

namespace {

// A class whose name is longer than the 63 characters a class table keeps.
class TLongNamedThingThatKeepsGoingOnAndOnBeyondTheLimitOfTheClassTableXYZ : public stream::TacStreamable {
    SKORNA_STREAMABLE(TLongNamedThingThatKeepsGoingOnAndOnBeyondTheLimitOfTheClassTableXYZ, TacStreamable)
public:
    int32_t value = 0;
    void Store(TacObjStream& s) const override { s.writeI32(value); }
    void Load(TacObjStream& s) override { value = s.readI32(); }
};

// Its class info carries the long class's name cut to 63 characters, so a stream written from that
// class reads back as this one. Its Store and Load match the long class's single 32-bit value.
class TTruncatedNameTwin : public stream::TacStreamable {
public:
    static inline const stream::ClassInfo kClassInfo{"TLongNamedThingThatKeepsGoingOnAndOnBeyondTheLimitOfTheClassTab",
                                                     &TacStreamable::kClassInfo};
    const stream::ClassInfo* classInfo() const override { return &kClassInfo; }
    int32_t value = 0;
    void Store(TacObjStream& s) const override { s.writeI32(value); }
    void Load(TacObjStream& s) override { value = s.readI32(); }
};

// Writes two TParts of one class in this order; tests read them back or damage single fields of
// the result. The first part's class index sits at 16 and its fields follow from 20.
std::vector<uint8_t> twoParts() {
    TacObjStream w;
    w.OpenWrite();
    scheme::TPart a(5, 1, 2, "first");
    scheme::TPart b(9, 3, 4, "second");
    w.WriteObject(&a);
    w.WriteObject(&b);
    w.Close();
    return w.bytes();
}

// Returns the stream by pointer; callers bind a reference to it and call OpenRead themselves.
std::unique_ptr<TacObjStream> reader(std::vector<uint8_t> bytes) {
    auto r = std::make_unique<TacObjStream>();
    r->setBytes(std::move(bytes));
    return r;
}

// Writes v lowest byte first over four existing bytes; at + 4 must not pass the end, as the
// indexing is unchecked.
void putI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// The reverse of putI32: it assembles the bytes lowest first and reinterprets the result as
// signed, so bytes FF FF FF FF read as -1.
int32_t getI32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(u);
}

class ObjStream : public ::testing::Test {
protected:
    // Reading resolves class names against the registered classes (an unknown name fails with
    // "Class ... not found"), so registration must come before any read.
    static void SetUpTestSuite() { fixtures::registerClasses(); }
};

}  // namespace

TEST_F(ObjStream, WritesLayoutAndReadsObjectsBack) {
    auto bytes = twoParts();
    ASSERT_EQ(std::memcmp(bytes.data(), "ACSTREAM", 8), 0);
    // A stream written here has 0 at offset 8; offset 12 holds the class table's offset from the
    // start of the bytes.
    EXPECT_EQ(getI32(bytes, 8), 0);
    const int32_t table = getI32(bytes, 12);
    // Two objects of one class share one class-table entry.
    EXPECT_EQ(getI32(bytes, static_cast<size_t>(table)), 1);

    auto rp = reader(bytes);
    TacObjStream& r = *rp;
    r.OpenRead();
    // The objects come back in write order, typed as TPart.
    auto a = r.ReadObjectAs<scheme::TPart>();
    auto b = r.ReadObjectAs<scheme::TPart>();
    EXPECT_EQ(a->Number, 5);
    EXPECT_EQ(a->Name, "first");
    EXPECT_EQ(b->Data2, 4);
    EXPECT_EQ(b->Name, "second");
    r.Close();
}

TEST_F(ObjStream, ClassTableEntriesInAnyOrder) {
    TacObjStream w;
    w.OpenWrite();
    scheme::TPart part(1, 0, 0, "p");
    scheme::TQuickPoint quick;
    w.WriteObject(&part);   // index 0
    w.WriteObject(&quick);  // index 1
    w.Close();
    auto bytes = w.bytes();
    // The writer keeps names sorted: TPart (0) then TQuickPoint (1). Swap the two entries.
    const size_t t = static_cast<size_t>(getI32(bytes, 12)) + 4;
    // t is just past the count. The TPart entry is a length byte, five letters and a 4-byte index,
    // 10 bytes in all; TQuickPoint's entry runs from t + 10 to the end.
    const std::vector<uint8_t> first(bytes.begin() + static_cast<long>(t), bytes.begin() + static_cast<long>(t + 1 + 5 + 4));
    const std::vector<uint8_t> second(bytes.begin() + static_cast<long>(t + 10), bytes.end());
    std::copy(second.begin(), second.end(), bytes.begin() + static_cast<long>(t));
    std::copy(first.begin(), first.end(), bytes.begin() + static_cast<long>(t + second.size()));
    auto rp = reader(bytes);
    TacObjStream& r = *rp;
    r.OpenRead();
    // After the swap TQuickPoint's entry comes first, yet the objects still read as TPart then
    // TQuickPoint: each entry keeps its own index, so the reader maps indexes by the stored
    // number, not by the entry's place.
    EXPECT_STREQ(r.ReadObject()->className(), "TPart");
    EXPECT_STREQ(r.ReadObject()->className(), "TQuickPoint");
}

TEST_F(ObjStream, LongClassNamesAreCutTo63Characters) {
    using Long = TLongNamedThingThatKeepsGoingOnAndOnBeyondTheLimitOfTheClassTableXYZ;
    // The cut name written for Long then matches the twin's name, so the reader builds a twin
    // holding Long's value.
    stream::registerClass<TTruncatedNameTwin>();
    TacObjStream w;
    w.OpenWrite();
    Long obj;
    obj.value = 42;
    w.WriteObject(&obj);
    w.Close();
    auto rp = reader(w.bytes());
    TacObjStream& r = *rp;
    r.OpenRead();
    auto back = r.ReadObject();
    ASSERT_STREQ(back->className(), TTruncatedNameTwin::kClassInfo.name);
    EXPECT_EQ(static_cast<TTruncatedNameTwin&>(*back).value, 42);
}

TEST_F(ObjStream, ShortStringsDistinguishNullFromText) {
    TacObjStream w;
    w.OpenWrite();
    w.WriteStr(nullptr);
    w.WriteStr(std::string_view("abc"));
    w.Close();
    auto rp = reader(w.bytes());
    TacObjStream& r = *rp;
    r.OpenRead();
    std::string s = "x";
    const size_t before = r.position();
    EXPECT_FALSE(r.ReadStr(s));
    // A null takes two bytes, ReadStr returns false and s is emptied rather than left as "x".
    EXPECT_EQ(r.position() - before, 2u);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(r.ReadStr(s));
    EXPECT_EQ(s, "abc");
}

TEST_F(ObjStream, ReadObjectIntoCopiesFields) {
    auto rp = reader(twoParts());
    TacObjStream& r = *rp;
    r.OpenRead();
    scheme::TPart target;
    // Fills an existing object from the first stored part instead of creating a new one.
    r.ReadObjectInto(target);
    EXPECT_EQ(target.Number, 5);
    EXPECT_EQ(target.Name, "first");
}

TEST_F(ObjStream, ModeErrors) {
    TacObjStream s;
    EXPECT_THROW(
        {
            try {
                // A stream never opened has no mode, so even Close is refused; the catch checks
                // the message and rethrows so that EXPECT_THROW sees the type.
                s.Close();
            } catch (const stream::EacObjStreamWrongMode& e) {
                EXPECT_STREQ(e.what(), "Operation is invalid for current stream mode.");
                throw;
            }
        },
        stream::EacObjStreamWrongMode);
    s.OpenWrite();
    uint8_t b;
    // A stream opened for writing refuses reads.
    EXPECT_THROW(s.ReadBuf(&b, 1), stream::EacObjStreamWrongMode);
}

// Each damaged stream and the message it must give.
TEST_F(ObjStream, DamagedStreamsGiveTheirMessages) {
    const auto good = twoParts();
    // In the one-entry table of this good stream, TPart's length byte is at table + 4, its name
    // starts at table + 5 and its index is at table + 10.
    const int32_t table = getI32(good, 12);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string message;
    };
    // Traced offsets: "XPart" replaces the first letter of TPart at table + 5. The 3 overwrites
    // TPart's index at table + 10 in a table of one entry. 1'000'000 overwrites the count. 7
    // overwrites the first object's class index at 16. 300 lands at 34, 14 bytes into the first
    // part's fields, where a text length is read, as the message shows. The last case drops every
    // object byte after the class index and moves the table offset to 20.
    const std::vector<Case> cases = {
        {"wrong signature", [](auto& b) { b[0] = 'X'; }, "Invalid acStream Format"},
        {"shorter than the signature", [](auto& b) { b.resize(10); }, "Stream read error"},
        {"class table offset past the end", [](auto& b) { putI32(b, 12, static_cast<int32_t>(b.size()) + 10); },
         "Stream read error"},
        {"unknown class", [table](auto& b) { b[static_cast<size_t>(table) + 5] = 'X'; }, "Class XPart not found"},
        {"class index outside the table", [table](auto& b) { putI32(b, static_cast<size_t>(table) + 4 + 6, 3); },
         "Invalid acStream Format (class TPart has index 3 outside the class table)"},
        {"absurd class count", [table](auto& b) { putI32(b, static_cast<size_t>(table), 1'000'000); },
         "Invalid acStream Format (class table of 1000000 entries)"},
        {"object with a class index outside the table", [](auto& b) { putI32(b, 16, 7); },
         "Invalid acStream Format (class index 7 outside the class table)"},
        {"name longer than 255", [](auto& b) { putI32(b, 16 + 4 + 14, 300); }, "Invalid acStream Format (text of 300 bytes)"},
        {"truncated object", [table](auto& b) { b.erase(b.begin() + 20, b.begin() + table); putI32(b, 12, 20); },
         "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy of the good bytes.
        auto bytes = good;
        c.damage(bytes);
        auto rp = reader(bytes);
    TacObjStream& r = *rp;
        try {
            // An error may come at opening or at either read, so all three share one try; a case
            // that passes all of them fails.
            r.OpenRead();
            r.ReadObject();
            r.ReadObject();
            FAIL() << "no error";
        } catch (const stream::Exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST_F(ObjStream, EmptyClassTableOpensButReadsNoObject) {
    TacObjStream w;
    w.OpenWrite();
    // Only a raw class index 0 is written and no object goes through WriteObject, so the table
    // Close writes has no entries and index 0 lies outside it.
    w.writeI32(0);
    w.Close();
    auto rp = reader(w.bytes());
    TacObjStream& r = *rp;
    r.OpenRead();
    // Opening succeeds; the failure comes only at the first object.
    EXPECT_THROW(r.ReadObject(), stream::EacObjStreamInvalid);
}

TEST_F(ObjStream, DeepNestingIsRefused) {
    // A list holding a list holding a list ... beyond the nesting limit.
    TacObjStream w;
    w.OpenWrite();
    // Each pair is class index 0 and an item count of 1, so every list's one item is the next
    // list, 40 levels deep.
    for (int i = 0; i < 40; ++i) {
        w.writeI32(0);  // class index of TShemList
        w.writeI32(1);  // one item
    }
    w.Close();
    auto bytes = w.bytes();
    // Give the stream a class table naming TShemList at index 0.
    const size_t t = static_cast<size_t>(getI32(bytes, 12));
    // Drops the table that Close wrote and appends a one-entry table at the same offset: count 1,
    // the length byte, the name and index 0.
    bytes.resize(t);
    const std::string name = "TShemList";
    putI32(bytes, 12, static_cast<int32_t>(bytes.size()));
    bytes.insert(bytes.end(), {1, 0, 0, 0, static_cast<uint8_t>(name.size())});
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    auto rp = reader(bytes);
    TacObjStream& r = *rp;
    r.OpenRead();
    try {
        // The nesting limit must stop the read before it runs out of pairs.
        r.ReadObject();
        FAIL() << "no error";
    } catch (const stream::Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid acStream Format (objects nested too deeply)");
    }
}

TEST_F(ObjStream, BoundedValuesAcceptTheirLimitsAndRefuseBeyond) {
    // Writes a raw value, then reads it back through a fresh reading stream, so only the bounds
    // check on reading decides the outcome.
    const auto readBack = [](const std::function<void(TacObjStream&)>& write,
                             const std::function<void(TacObjStream&)>& read) {
        TacObjStream w;
        w.OpenWrite();
        write(w);
        w.Close();
        TacObjStream r;
        r.setBytes(w.bytes());
        r.OpenRead();
        read(r);
    };
    constexpr int32_t kMax = stream::limits::kMaxCoordinate;
    // The bounds are inclusive: 0, ±kMax and a value inside read back unchanged.
    for (const int32_t v : {0, kMax, -kMax, 1234})
        readBack([v](auto& w) { w.writeI32(v); }, [v](auto& r) { EXPECT_EQ(r.readCoord(), v); });
    // One past either end, and the extreme int32 values, are refused on reading.
    for (const int32_t v : {kMax + 1, -kMax - 1, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(v);
        readBack([v](auto& w) { w.writeI32(v); },
                 [](auto& r) { EXPECT_THROW((void)r.readCoord(), stream::EacObjStreamInvalid); });
    }
    constexpr double kAngle = stream::limits::kMaxAngle;
    for (const double v : {0.0, -kAngle, kAngle})
        readBack([v](auto& w) { w.writeF64(v); }, [v](auto& r) { EXPECT_EQ(r.readBoundedF64(kAngle, "angle"), v); });
    // NaN and both infinities are refused, as well as the finite value twice the bound.
    for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, kAngle * 2}) {
        SCOPED_TRACE(v);
        readBack([v](auto& w) { w.writeF64(v); },
                 [](auto& r) { EXPECT_THROW((void)r.readBoundedF64(kAngle, "angle"), stream::EacObjStreamInvalid); });
    }
}

// A file is read whole whatever its size says: an ordinary file, an empty one, and a pipe, which
// tells no size and brings more than the first buffer holds. A file stream reads what it read.
TEST_F(ObjStream, FilesAreReadWholeWhateverTheirSizeSays) {
    const fixtures::TempDir dir;
    const auto pattern = [](size_t n) {
        std::vector<uint8_t> b(n);
        // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the sequence, so a 4096-byte
        // block landing at the wrong offset would no longer compare equal.
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
        return b;
    };
    // Sizes 0 and 1 cover the edges; the 200000-byte file is larger than the first buffer.
    for (const size_t n : {size_t{0}, size_t{1}, size_t{200000}}) {
        const std::vector<uint8_t> bytes = pattern(n);
        fixtures::writeBytes(dir.file("f.bin"), bytes);
        const stream::FileBytes f = stream::readFileBytes(dir.file("f.bin"));
        ASSERT_EQ(f.size, n);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), f.data.get())) << n;
    }

    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<uint8_t> piped = pattern(300000);  // four times the first buffer and more
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread while readFileBytes reads. It writes in 4096-byte pieces, and fclose gives the reader
    // end of file.
    std::thread writer([&] {
        std::FILE* w = std::fopen(fifo.c_str(), "wb");
        if (!w) return;
        for (size_t at = 0; at < piped.size(); at += 4096)
            std::fwrite(piped.data() + at, 1, std::min<size_t>(4096, piped.size() - at), w);
        std::fclose(w);
    });
    const stream::FileBytes f = stream::readFileBytes(fifo);
    // Joined only after the read, which returns once the writer has closed its end.
    writer.join();
    ASSERT_EQ(f.size, piped.size());
    EXPECT_TRUE(std::equal(piped.begin(), piped.end(), f.data.get()));

    // A missing file throws EFileError rather than returning empty bytes.
    EXPECT_THROW(stream::readFileBytes(dir.file("missing.bin")), stream::EFileError);

    stream::TacObjStream w;
    w.OpenWrite();
    scheme::TPart part(5, 1, 2, "first");
    w.WriteObject(&part);
    w.Close();
    fixtures::writeBytes(dir.file("parts.bin"), w.bytes());
    // A file stream loads the file and then reads like a byte stream; after OpenRead its position
    // is just past the signature.
    stream::TacFileObjStream r(dir.file("parts.bin"));
    r.OpenRead();
    EXPECT_EQ(r.position(), TacObjStream::kSignatureSize);
    const auto loaded = r.ReadObjectAs<scheme::TPart>();
    EXPECT_EQ(loaded->Name, "first");
    EXPECT_EQ(r.position() + r.remaining(), w.bytes().size());  // up to the class table's end
    r.Close();
}

// A file is read whole at opening: what happens to it afterwards (cut short, written over with
// another version) changes nothing of what the stream gives.
TEST_F(ObjStream, FileChangedAfterOpeningGivesTheObjectsOfOpening) {
    const fixtures::TempDir dir;
    constexpr int kParts = 20000;  // about 700 KB
    stream::TacObjStream w;
    w.OpenWrite();
    for (int i = 0; i < kParts; ++i) {
        scheme::TPart part(i, i * 3, -i, "part number " + std::to_string(i) + " of the large file");
        w.WriteObject(&part);
    }
    w.Close();
    const std::vector<uint8_t> bytes = w.bytes();
    struct Case {
        const char* what;
        size_t cutTo;    // the file's size after opening, 0: left whole
        bool rewritten;  // written over after opening, its size kept
    };
    const Case cases[] = {{"left whole", 0, false},
                          {"cut short", 300000, false},
                          {"cut within the head", 1000, false},
                          {"rewritten", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written afresh for each case, since the earlier cases cut it or overwrite
        // it.
        fixtures::writeBytes(dir.file("large.bin"), bytes);
        stream::TacFileObjStream r(dir.file("large.bin"));
        r.OpenRead();
        // Before any change, position plus remaining already covers every byte of the file.
        ASSERT_EQ(r.position() + r.remaining(), bytes.size());
        if (c.cutTo) {
            // Shrinks the file on disk, to 300000 or 1000 bytes, while the stream is open.
            ASSERT_EQ(::truncate(dir.file("large.bin").c_str(), static_cast<off_t>(c.cutTo)), 0);
        }
        if (c.rewritten) {
            std::vector<uint8_t> other = bytes;
            // Same size, different middle, so wrong parts would show if the stream read the file
            // again.
            std::fill(other.begin() + 100000, other.begin() + 200000, uint8_t{0x55});
            fixtures::writeBytes(dir.file("large.bin"), other);
        }
        // All 20000 parts must come back with their own numbers and names, whatever was done to
        // the file after opening.
        for (int i = 0; i < kParts; ++i) {
            const auto part = r.ReadObjectAs<scheme::TPart>();
            ASSERT_EQ(part->Number, i);
            ASSERT_EQ(part->Name, "part number " + std::to_string(i) + " of the large file");
        }
        r.Close();
    }
}
