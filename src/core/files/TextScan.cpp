/*
 * Two independent passes over raw bytes: foldBreaks rewrites line breaks in place and records
 * their kinds through note, while utf8Tail only reads. Both skip quickly over blocks without a
 * byte of interest and go byte by byte elsewhere. Neither keeps state between calls, so a caller
 * working in pieces passes the same Breaks on and puts unconsumed or cut-off bytes in front of the
 * next piece.
 */
#include "core/files/TextScan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextScan {

namespace {

// For the breaks n, n, r the third one sets mixed, fills kinds with "nn" and then appends, giving
// "nnr".
void note(Breaks *b, char kind)
{
    if (b->count == 0) {
        b->first = kind;
    } else if (!b->mixed && kind != b->first) {
        b->mixed = true;
        b->kinds = QByteArray(b->count, b->first);
    }
    if (b->mixed)
        b->kinds.append(kind);
    ++b->count;
}

} // namespace

qsizetype foldBreaks(char *p, qsizetype n, bool last, Breaks *breaks, qsizetype *consumed)
{
    qsizetype i = 0, o = 0;
    for (;;) {
#if defined(__SSE2__)
        // Sixteen bytes at a time up to the block that holds a break.
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))))
                break;
            // Behind the bytes still to read: a store never overwrites them.
            if (o != i)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(p + o), v);
            i += 16;
            o += 16;
        }
#endif
        // Also copies the last bytes of the piece, too few for a block.
        while (i < n && p[i] != '\r' && p[i] != '\n')
            p[o++] = p[i++];
        if (i >= n)
            break;
        if (p[i] == '\n') {
            note(breaks, 'n');
            ++i;
        } else if (i + 1 < n) {
            const bool pair = p[i + 1] == '\n';
            note(breaks, pair ? 'c' : 'r');
            i += pair ? 2 : 1;
        } else if (last) {
            note(breaks, 'r');
            ++i;
        } else {
            // "ab" and a CR end here with length 2 and 2 bytes consumed.
            break;
        }
        // i has already moved past the break, so this never overwrites an unread byte.
        p[o++] = '\n';
    }
    *consumed = i;
    return o;
}

int utf8Tail(const unsigned char *p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
#if defined(__SSE2__)
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            // The mask collects each byte's top bit, so zero means sixteen ASCII bytes.
            if (_mm_movemask_epi8(v))
                break;
            i += 16;
        }
#else
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ULL)
                break;
            i += 8;
        }
#endif
        if (i >= n)
            break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        // min is the smallest code point that needs this length: C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        char32_t min = 0, c = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2; min = 0x80; c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3; min = 0x800; c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4; min = 0x10000; c = b & 0x07;
        } else {
            return -1;
        }
        const qsizetype have = qMin<qsizetype>(len, n - i);
        // Checks the bytes at hand first, so a wrong continuation byte gives -1 even in a cut-off
        // sequence.
        for (qsizetype k = 1; k < have; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return -1;
        // E2 82 at the end answers 2.
        if (have < len)
            return int(have);
        for (int k = 1; k < len; ++k)
            c = (c << 6) | (p[i + k] & 0x3F);
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return -1;
        i += len;
    }
    return 0;
}

} // namespace TextScan
