// Source and corpus text decoding: the fast UTF-8 path must agree with Qt's decoder, and no
// byte sequence may fail.
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "corpus/textcodec.h"

namespace {

// Each sample is compared with QString::fromUtf8, so decodeUtf8 must reproduce Qt's replacement
// characters exactly, not only decode valid text; the samples cover a truncated sequence, bad lead
// bytes, an overlong form, a surrogate and a sequence past the last code point.
TEST(TextCodecTest, Utf8AgreesWithQtOnValidAndInvalidBytes)
{
    const QByteArray samples[] = {
        "", "plain ascii text longer than eight bytes", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 end",
        "cut \xc3", "bad \xff\xfe lead", "overlong \xc0\xaf", "surrogate \xed\xa0\x80 x", "\xe2\x82", "\xf4\x90\x80\x80",
    };
    for (const QByteArray &sample : samples)
        EXPECT_EQ(decodeUtf8(sample), QString::fromUtf8(sample)) << sample.toHex().constData();

    // Random bytes biased towards UTF-8 lead and continuation bytes.
    QRandomGenerator random(3);
    // The fixed seed makes all 2000 rounds repeat identically, and the alphabet mixes ASCII with
    // lead and continuation bytes so truncated and misordered sequences come up often.
    const unsigned char alphabet[] = {'a', ' ', 0x80, 0xBF, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0xED, 0xFF};
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        // bounded(24) excludes its bound, so lengths run from 0 to 23 and the empty array is drawn
        // too.
        for (int i = 0, length = random.bounded(24); i < length; ++i)
            bytes += char(alphabet[random.bounded(int(sizeof alphabet))]);
        // ASSERT stops at the first failing round instead of reporting many rounds for one fault.
        ASSERT_EQ(decodeUtf8(bytes), QString::fromUtf8(bytes)) << bytes.toHex().constData();
    }
}

TEST(TextCodecTest, SourceEncodings)
{
    const QByteArray bytes("caf\xe9 \x80 \xc3\xa9");
    // Ansi gives one character per byte, so the trailing two-byte sequence becomes two characters;
    // Ascii replaces every byte above 0x7F, and Utf8 replaces only the bytes that form no valid
    // sequence.
    EXPECT_EQ(decodeSourceText(bytes, SourceEncoding::Ansi), QStringLiteral("café € Ã©"));
    EXPECT_EQ(decodeSourceText(bytes, SourceEncoding::Ascii), QStringLiteral("caf\uFFFD \uFFFD \uFFFD\uFFFD"));
    EXPECT_EQ(decodeSourceText(bytes, SourceEncoding::Utf8), QStringLiteral("caf\uFFFD \uFFFD é"));

    SourceEncoding encoding = SourceEncoding::Ansi;
    // parseSourceEncoding returns whether the name is known and sets encoding on success; "latin1"
    // is refused.
    EXPECT_TRUE(parseSourceEncoding(QStringLiteral("utf8"), encoding));
    EXPECT_EQ(encoding, SourceEncoding::Utf8);
    EXPECT_FALSE(parseSourceEncoding(QStringLiteral("latin1"), encoding));
}

} // namespace
