#include "platform/codec.h"

#include <QStringDecoder>
#include <array>

namespace platform {

namespace {

// The 256 characters of the code page, decoded once: texts are measured tens of thousands of
// times while a scheme loads, and setting up a decoder costs more than the decoding itself.
const std::array<char16_t, 256>& cp1251Table() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        char all[256];
        for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
        QStringDecoder decoder("windows-1251");
        const QString decoded = decoder.decode(QByteArrayView(all, 256));
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(i)] = decoded.size() == 256 ? decoded.at(i).unicode() : static_cast<char16_t>(i < 128 ? i : 0xFFFD);
        return t;
    }();
    return table;
}

// Byte + 1 for every character the code page holds, 0 for the others.
const std::array<uint16_t, 65536>& cp1251Reverse() {
    static const std::array<uint16_t, 65536>* reverse = [] {
        auto* r = new std::array<uint16_t, 65536>{};
        const auto& table = cp1251Table();
        for (int i = 255; i >= 0; --i)
            if (table[static_cast<size_t>(i)] != 0xFFFD)
                (*r)[table[static_cast<size_t>(i)]] = static_cast<uint16_t>(i + 1);
        return r;
    }();
    return *reverse;
}

}  // namespace

QString fromCp1251(std::string_view bytes) {
    const auto& table = cp1251Table();
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char c : bytes) *dst++ = QChar(table[static_cast<unsigned char>(c)]);
    return out;
}

// Qt's encoder writes 0x1A (SUB, a control character) for what the code page lacks; the files
// and tables the program writes get a plain '?' instead, one per character.
std::string toCp1251(const QString& text) {
    const auto& reverse = cp1251Reverse();
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;  // a character beyond the first 65536: never in the code page
            out += '?';
            continue;
        }
        const uint16_t b = reverse[c];
        out += b ? static_cast<char>(b - 1) : '?';
    }
    return out;
}

std::string cp1251ToUtf8(std::string_view bytes) { return fromCp1251(bytes).toStdString(); }

std::string utf8ToCp1251(std::string_view utf8) {
    return toCp1251(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace platform
