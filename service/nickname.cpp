#include "service/nickname.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ok::service {
namespace {

// Enough for every script's writing (Vietnamese stacks two, some Indic clusters three).
constexpr int max_stacked_marks = 3;

// Decodes UTF-8 into code points; false on any malformed, overlong or surrogate sequence.
bool decode_utf8(std::string_view s, std::vector<UChar32>& out) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xe ? 2 : (b >> 3) == 0x1e ? 3 : -1;
        if (extra < 0 || i + extra >= s.size()) return false;
        UChar32 cp = extra == 0 ? b : b & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c >> 6) != 0x2) return false;
            cp = (cp << 6) | (c & 0x3f);
        }
        static constexpr UChar32 smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

// Characters a name never needs: they are invisible, reorder text, or may mean anything later.
bool hidden_or_unassigned(UChar32 cp) {
    switch (u_charType(cp)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        break;
    }
    return u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(cp, UCHAR_BIDI_CONTROL) || (u_isUWhiteSpace(cp) && cp != ' ');
}

bool is_nonspacing_mark(UChar32 cp) {
    auto type = u_charType(cp);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

const icu::Normalizer2& normalizer(const icu::Normalizer2* (*get)(UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = get(status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU normalizer: ") + u_errorName(status));
    return *n;
}

const icu::Normalizer2& nfkc_casefold() {
    static const icu::Normalizer2& n = normalizer(&icu::Normalizer2::getNFKCCasefoldInstance);
    return n;
}

const icu::Normalizer2& nfd() {
    static const icu::Normalizer2& n = normalizer(&icu::Normalizer2::getNFDInstance);
    return n;
}

icu::UnicodeString normalized(const icu::Normalizer2& n, const icu::UnicodeString& s) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = n.normalize(s, status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU normalize: ") + u_errorName(status));
    return out;
}

// A mark alone at the start, the same mark twice in a row, or a taller stack than writing needs.
bool marks_misplaced(const std::vector<UChar32>& cps) {
    icu::UnicodeString decomposed =
        normalized(nfd(), icu::UnicodeString::fromUTF32(cps.data(), int(cps.size())));
    int stacked = 0;
    UChar32 previous = 0;
    for (int i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        UChar32 cp = decomposed.char32At(i);
        if (!is_nonspacing_mark(cp)) {
            stacked = 0;
        } else if (i == 0 || cp == previous || ++stacked > max_stacked_marks) {
            return true;
        }
        previous = cp;
    }
    return false;
}

icu::UnicodeString folded(std::string_view name) {
    icu::UnicodeString fold = normalized(nfkc_casefold(), icu::UnicodeString::fromUTF8(name));
    // "İ" folds to "i" and a combining dot above; on a letter that already has its dot the mark
    // adds nothing seen.
    icu::UnicodeString out;
    UChar32 previous = 0;
    for (int i = 0; i < fold.length(); i = fold.moveIndex32(i, 1)) {
        UChar32 cp = fold.char32At(i);
        if (!(cp == 0x0307 && u_hasBinaryProperty(previous, UCHAR_SOFT_DOTTED))) out.append(cp);
        previous = cp;
    }
    return out;
}

std::string to_utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

struct CloseChecker {
    void operator()(USpoofChecker* c) const { uspoof_close(c); }
};

// The checker is only read once built, which ICU allows from any thread.
const USpoofChecker& spoof_checker() {
    static const std::unique_ptr<USpoofChecker, CloseChecker> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("ICU spoof checker: ") + u_errorName(status));
        return std::unique_ptr<USpoofChecker, CloseChecker>(c);
    }();
    return *checker;
}

} // namespace

std::optional<std::string> nickname_problem(std::string_view name) {
    std::vector<UChar32> cps;
    if (!decode_utf8(name, cps)) return "nickname is not valid UTF-8";
    if (cps.empty()) return "nickname is empty";
    if (cps.size() > max_nickname_chars) return "nickname is longer than 16 characters";
    for (UChar32 cp : cps)
        if (hidden_or_unassigned(cp))
            return "nickname contains an invisible, control or unassigned character";
    if (u_isUWhiteSpace(cps.front()) || u_isUWhiteSpace(cps.back()))
        return "nickname begins or ends with a space";
    if (marks_misplaced(cps)) return "nickname has a combining mark with no letter to sit on";
    return std::nullopt;
}

std::string name_key(std::string_view name) {
    return to_utf8(folded(name));
}

std::string name_skeleton(std::string_view name) {
    // Look-alikes are found in the name as written ("I" for "l") and again in its fold, so that a
    // case change cannot hide one ("PАYPAL" with a Cyrillic "А" against "paypal").
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString as_written, of_fold;
    uspoof_getSkeletonUnicodeString(&spoof_checker(), 0, icu::UnicodeString::fromUTF8(name), as_written,
                                    &status);
    icu::UnicodeString fold = folded(to_utf8(as_written));
    uspoof_getSkeletonUnicodeString(&spoof_checker(), 0, fold, of_fold, &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU skeleton: ") + u_errorName(status));
    return to_utf8(of_fold);
}

} // namespace ok::service
