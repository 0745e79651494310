// Stock files: the record bytes, appending, the checks of a new quote, prices and the
// statistics, and rewrites that an interruption cannot damage.
#include <cmath>
#include <gtest/gtest.h>

#include <bit>

#include "platform/failure.h"
#include "store/stock_files.h"
#include "support/harness.h"

namespace valomire::testing {
namespace {

// The bytes are taken as unsigned because a negative char, such as the byte b0 where char is
// signed, would give a negative index into the digits.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

// A portfolio with one stock IBM at row 1.
struct OneStock : Store {
    explicit OneStock(const std::string& keys = "") : Store(keys) {
        p.currentStock = addStock(p.portfolio, "IBM");
        nameStock(p, "IBM");
    }
    void append(const QuoteRecord& quote) {
        updateStockStats(p, quote);
        writeNextQuote(p, quote);
        ++p.quoteCount;
    }
};

TEST(QuoteRecord, TwentyBytesOfLittleEndianSingles) {
    QuoteRecord quote{880315, 12345, 12.5f, 11.25f, 12};
    // Five singles of four bytes in the order date, volume, high, low, close, lowest byte first.
    // The high of 12.5 is 41480000 as a number and therefore 00004841 in the file.
    EXPECT_EQ(hex(encodeQuote(quote)), "b0eb564900e44046000048410000344100004041");
    EXPECT_EQ(decodeQuote(encodeQuote(quote)), quote);
}

TEST(StockFile, FirstQuoteOfANewStockIsRecordOne) {
    OneStock s;
    openStockFile(s.p, 5500);
    prepareAppend(s.p);
    // Preparing to append to a stock without quotes puts the statistics at their starting values.
    // The lowest price starts above real prices, so that the first quote replaces it.
    EXPECT_EQ(s.p.portfolio.rows[1].stats.minLow, 9999999);
    s.append({880315, 100, 12.5f, 11.25f, 12});
    closeAllFiles(s.p);
    EXPECT_EQ(hex(readFile(s.dir / "IBM.STK")), hex(encodeQuote({880315, 100, 12.5f, 11.25f, 12})));
    const StockStats& stats = s.p.portfolio.rows[1].stats;
    EXPECT_EQ(stats.maxHigh, 12.5f);
    EXPECT_EQ(stats.minLow, 11.25f);
    EXPECT_EQ(stats.firstDate, 880315);
    EXPECT_EQ(stats.lastDate, 880315);
    EXPECT_EQ(stats.maxVolume, 100);
    EXPECT_EQ(stats.minVolume, 100);
}

TEST(StockFile, RecordsBehindTheCountAreOverwritten) {
    OneStock s;
    std::string old;
    for (float d : {880301.f, 880302.f, 880303.f}) old += encodeQuote({d, 1, 2, 1, 2});
    writeFile(s.dir / "IBM.STK", old);
    s.p.portfolio.rows[1].quoteCount = 2; // the third record is not counted
    openStockFile(s.p, 5500);
    prepareAppend(s.p);
    s.append({880310, 5, 6, 5, 6});
    closeAllFiles(s.p);
    std::string now = readFile(s.dir / "IBM.STK");
    // Two counted records end at byte 40. The new quote takes bytes 40 to 59 in place of the old
    // third record, and the file keeps its size of 60.
    EXPECT_EQ(now.size(), 60u);
    EXPECT_EQ(decodeQuote(now.substr(40)).date, 880310);
    EXPECT_EQ(s.p.quoteCount, 3);
}

TEST(StockFile, ASymbolIsItsFirstEightCharacters) {
    OneStock s;
    nameStock(s.p, "ABCDEFGHIJ");
    EXPECT_EQ(stockFileName(s.p), "C:ABCDEFGH.STK");
    nameStock(s.p, "BRK-A");
    // The file name has no padding: a symbol shorter than eight characters goes in without blanks
    // behind it.
    EXPECT_EQ(stockFileName(s.p), "C:BRK-A.STK");
}

TEST(StockFile, SymbolsThatCannotNameAFileNeverDo) {
    OneStock s;
    // Separators, a colon, dots alone, an empty symbol, a control character and lower case are
    // each refused with an exception, before there is a name to open.
    for (const char* symbol : {"../X", "A\\B", "..", "", "\x07", "ibm", "A:B"}) {
        nameStock(s.p, symbol);
        try {
            stockFileName(s.p);
            ADD_FAILURE() << symbol;
        } catch (const Failure& f) {
            EXPECT_EQ(f.code, failure::badFileName);
        }
    }
}

TEST(ValidateQuote, FourChecksEachShownTheLastKept) {
    const struct {
        QuoteRecord quote;
        int quoteCount;
        int status;
        const char* shown; // the messages, in order, separated by "|"
    } cases[] = {
        {{880315, 100, 10, 9, 11}, 0, 1, "Error-High,Low,Close-Inconsistent"},
        {{880315, 100, 10, 9, 8.5f}, 0, 1, "Error-High,Low,Close-Inconsistent"},
        {{880315, 100, 10, 9, 10}, 0, 0, ""},
        {{880315, 100, 10, 9, 9}, 0, 0, ""},
        {{880315, 0, 0, 0, 0}, 0, 0, ""},
        {{880315, 10000000, 10, 9, 9}, 0, 8, "Data exceeds program limits"},
        {{880315, 100, 9999999, 9, 9}, 0, 0, ""},
        {{0, 100, 10, 9, 9}, 0, 6, "Date error"},
        {{880315, 100, 10, 9, 9}, 550, 9, "Number of quotes limit exceeded"},
        {{880315, 100, 10, 9, 9}, 549, 0, ""},
        {{0, 100, 10, 9, 11},
         550,
         9,
         "Error-High,Low,Close-Inconsistent|Date error|Number of quotes limit exceeded"},
    };
    for (const auto& c : cases) {
        OneStock s("{snap m1}x{snap m2}x{snap m3}x");
        s.p.quoteCount = c.quoteCount;
        EXPECT_EQ(validateQuote(s.p, c.quote), c.status) << c.shown;
        std::string shown;
        for (const char* snap : {"m1", "m2", "m3"}) {
            if (!std::filesystem::exists(s.dir / "snaps" / (std::string(snap) + ".txt"))) break;
            std::string row = s.snap(snap).substr(24 * 41, 40);
            shown += (shown.empty() ? "" : "|") + row.substr(0, row.find_last_not_of(' ') + 1);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(ParsePrice, DecimalsAndFractions) {
    const std::pair<const char*, float> cases[] = {
        {"12 3/8", 12.375f},
        {"12.375", 12.375f},
        {"3/8", 0.375f},
        {"12", 12},
        {"  45 3/4", 45.75f},
        {"", 0},
        {"abc", 0},
        {"1/0", HUGE_VALF},
        // The quotient is a single before the whole is added: not 1 + 2/3 rounded once.
        {"1 2/3", std::bit_cast<float>(0x3FD55556u)},
    };
    // Exact comparison is intended. An empty or unreadable text gives 0, and a division by zero
    // gives infinity instead of an error.
    for (const auto& [text, value] : cases) EXPECT_EQ(parsePrice(text), value) << text;
}

TEST(StockStats, QuotesWithoutVolumeOrClose) {
    OneStock s;
    resetStockStats(s.p);
    updateStockStats(s.p, {880315, 0, 20, 10, 0});
    StockStats& st = s.p.portfolio.rows[1].stats;
    EXPECT_EQ(st.maxHigh, -1);
    EXPECT_EQ(st.minLow, 9999999);
    EXPECT_EQ(st.maxVolume, -1);
    EXPECT_EQ(st.firstDate, 880315);
    EXPECT_EQ(st.lastDate, 880315);
    updateStockStats(s.p, {880316, 0, 20, 10, 5});
    EXPECT_EQ(st.maxHigh, 20);
    EXPECT_EQ(st.minLow, 10);
    EXPECT_EQ(st.maxVolume, 0);
    EXPECT_EQ(st.minVolume, 9999999);
    EXPECT_EQ(st.lastDate, 880316);
}

// The records of a stock file of `n` quotes from 880301 on, `volume` each.
std::string quotes(int n, float volume) {
    std::string bytes;
    // The day is counted up inside the date number, so this gives real dates for up to 31 quotes,
    // the length of March.
    for (int i = 0; i < n; ++i) bytes += encodeQuote({880301.f + i, volume, 2, 1, 2});
    return bytes;
}

// The first two records of IBM.STK with volume 7, into "MKTUPD" with their statistics, as
// a sort or a split writes them.
void writeTwoOfVolume7(OneStock& s) {
    const std::string before = readRecords(s.p, 2);
    std::string after;
    for (int r = 1; r <= 2; ++r) {
        QuoteRecord quote = recordOf(before, r);
        quote.volume = 7;
        after += encodeQuote(quote);
        updateStockStats(s.p, quote);
    }
    writeScratchRecords(s.p, after);
}

// Rewrites IBM.STK (3 quotes of volume 1) as 2 quotes of volume 7.
void rewriteStock(OneStock& s) {
    beginStockRewrite(s.p, 5500);
    writeTwoOfVolume7(s);
    // Both files are closed before the exchange, and the scratch file is complete before it takes
    // the name of the stock file. An interruption up to that point leaves the old file in place.
    closeFile(s.p.platform.files, s.p.channels[channel::stock]);
    closeFile(s.p.platform.files, s.p.channels[channel::scratch]);
    replaceFile(s.p.platform.files, scratchFileName(s.p), stockFileName(s.p));
}

TEST(StockFile, AFailedWriteTakesNothingThatWasThere) {
    // A stock added again over a file of five quotes (its index was lost): the first quote
    // cannot be written, and the five stay.
    OneStock s;
    const std::string before = stockBytes(quotesOn({880301, 880302, 880303, 880304, 880307}));
    writeFile(s.dir / "IBM.STK", before);
    openStockFile(s.p, 5500);
    prepareAppend(s.p);
    s.p.platform.files.faults = {{FileOp::write, 1, failure::diskFull}};
    s.p.platform.files.calls.clear();
    EXPECT_THROW(writeNextQuote(s.p, {880308, 1, 2, 1, 1}), Failure);
    EXPECT_EQ(readFile(s.dir / "IBM.STK"), before);
}

TEST(StockRewrite, StatisticsDescribeTheNewContent) {
    OneStock s;
    writeFile(s.dir / "IBM.STK", quotes(3, 1));
    s.p.portfolio.rows[1].quoteCount = 3;
    beginStockRewrite(s.p, 5500);
    writeTwoOfVolume7(s);
    finishStockRewrite(s.p, 5600);
    EXPECT_EQ(readFile(s.dir / "IBM.STK"), quotes(2, 7));
    // The count falls from 3 to 2 along with the content. The caller does not set it.
    EXPECT_EQ(s.p.portfolio.rows[1].quoteCount, 2);
    EXPECT_EQ(s.p.portfolio.rows[1].stats.lastDate, 880302);
    EXPECT_EQ(s.p.portfolio.rows[1].stats.maxVolume, 7);
    EXPECT_FALSE(std::filesystem::exists(s.dir / "MKTUPD"));
}

TEST(StockRewrite, AnInterruptionLeavesTheOldFileOrTheNew) {
    // Each of the first 20 file calls fails once by itself and once together with the calls after
    // it.
    const std::string before = quotes(3, 1), after = quotes(2, 7);
    for (bool fromThenOn : {false, true})
        for (int nth = 1; nth <= 20; ++nth) {
            OneStock s;
            writeFile(s.dir / "IBM.STK", before);
            s.p.portfolio.rows[1].quoteCount = 3;
            s.platform.files.faults = {{FileOp::any, nth, failure::diskMediaError, fromThenOn}};
            // The run stops at the failure, or at the message it shows (the script has no
            // key to answer it), as a machine switched off there would.
            try {
                rewriteStock(s);
            } catch (const Failure&) {
            } catch (const ProgramEnd&) {
            }
            // The stopped run may have left files open. They are closed before the result is read
            // and before the second rewrite opens them again.
            closeAllFiles(s.p);
            std::string now = readFile(s.dir / "IBM.STK");
            EXPECT_TRUE(now == before || now == after) << "call " << nth << " " << fromThenOn;
            // Once the disk is well again the rewrite goes through.
            s.platform.files.faults.clear();
            // This starts from either content and perhaps from a scratch file left behind. The
            // result is the same, since the first two records have the same dates in both contents
            // and their volume is replaced.
            rewriteStock(s);
            EXPECT_EQ(readFile(s.dir / "IBM.STK"), after);
        }
}

} // namespace
} // namespace valomire::testing
