#pragma once

// Numbers as text, the same on every machine: "." as the decimal point, no
// thousands separator, and a value written by formatNumberText reads back
// through parseNumberText as exactly the same double. The process locale never
// takes part (std::to_chars and std::from_chars only). Beside it live two small
// tests of the key analysis that share no better home: the scale test and the
// drum-word test.
//
// Every function is free, stateless and safe to call from any thread; none
// throws for bad input.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The value of a hexadecimal digit (either case), -1 for any other character. */
int hexDigitValue (char c) noexcept;

/** The syntax test of a number text; the whole text must match:
    "INF", "-INF" or "NaN" exactly, or an optional "+" or "-", digits with an
    optional "." and digits (at least one digit in all), then optionally "e" or
    "E", an optional sign and at least one digit. No spaces anywhere. */
bool isNumberText (std::string_view text) noexcept;

/** The finite value of a number text; none when the text is not in the grammar,
    is "INF", "-INF" or "NaN", or overflows a double. Underflow gives 0 (with the
    text's sign) or a subnormal. One leading "+" is accepted. */
std::optional<double> parseNumberText (std::string_view text) noexcept;

/** parseNumberText's value of a point's time or value text, the plain and
    exponent forms writers use (17-digit times among them) in one from_chars
    call; a "+", an overflow or an underflow takes parseNumberText's own path. */
std::optional<double> parsePointNumber (std::string_view text);

/** The largest factor wholePlainDecimalProduct takes. */
inline constexpr std::uint32_t maxWholePlainDecimalFactor = 4096;

/** text × factor exactly, when the text is a plain decimal that
    parseNumberText takes in its first pass (an optional "-", at most 15 digits
    with an optional ".") and the product is a whole number; none for every
    other text, and for a factor above maxWholePlainDecimalFactor. */
std::optional<std::int64_t> wholePlainDecimalProduct (std::string_view text, std::uint32_t factor) noexcept;

/** The shortest text (1 to 17 significant digits) that reads back to the same
    value: plain decimal for decimal exponents -6 to 20, otherwise "d.ddde+N" /
    "d.ddde-N" when allowExponent is true and none when it is false. Zero of
    either sign is "0"; infinities and NaN give none. A plain text never ends in
    "." and has no trailing zeros after the point. */
std::optional<std::string> formatNumberText (double value, bool allowExponent);

/** The digits of formatNumberText, always written without an exponent
    (1e21 is "1000000000000000000000", 5e-324 is "0." + 323 zeros + "5").
    None only for infinities and NaN. */
std::optional<std::string> formatNumberPlain (double value);

/** formatNumberPlain's text appended to `text`, without a string of its own for
    writers of many numbers; false, with `text` unchanged, where that gives none. */
bool appendNumberPlain (std::string& text, double value);

/** A number text rounded to three decimals (halves away from zero) and written
    plain; when the rounded value has no plain form, the text with its trailing
    zeros trimmed. Texts that are not numbers come back unchanged. */
std::string roundNumberText (std::string_view text);

/** Drops the trailing zeros after the point of a plain number text ("1.500" to
    "1.5", "2.000" and "2." to "2"). Texts with an exponent, texts whose point
    is not preceded by a digit (".50", "-.50") and non-numbers come back unchanged. */
std::string trimNumberText (std::string_view text);

/** The attribute text of a fractional number in a converted document (the
    readers' number text):
    formatNumberText with exponents allowed, or the empty text for a value that
    is not finite (the caller decides whether the attribute is left out). */
std::string formatAttributeNumber (double value);

/** formatNumberText without an exponent, or the empty text when that gives
    none (not finite, or a decimal exponent outside -6 to 20). */
std::string formatPlainAttributeNumber (double value);

} // namespace sarnik
