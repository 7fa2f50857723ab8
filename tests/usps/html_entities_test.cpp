#include <gtest/gtest.h>

#include "usps/html_entities.h"
#include "usps/usps.h"

namespace zv::usps {
namespace {

struct Case {
  const char* in;
  const char* out;
};

TEST(UnescapeHTML, DecodesReferencesAsBrowsersDo) {
  const Case cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"Tom &amp; Jerry", "Tom & Jerry"},
      {"&lt;sup&gt;&#8482;&lt;/sup&gt;", "<sup>\u2122</sup>"},
      {"&reg; &copy; &trade;", "\u00AE \u00A9 \u2122"},
      // Names of the HTML5 list that HTML4 tables lack.
      {"&NotEqualTilde;", "\u2242\u0338"},  // two code points
      {"&bne;", "=\u20E5"},
      {"&Afr;", "\U0001D504"},  // outside the basic plane
      {"&ThickSpace;|&nbsp;", "\u205F\u200A|\u00A0"},
      {"&check;&hearts;&rarr;", "\u2713\u2665\u2192"},
      // Legacy names also work without ";", by the longest such prefix.
      {"&amp x", "& x"},
      {"&notit;", "\u00ACit;"},
      {"&notin;", "\u2209"},
      {"&copyright", "\u00A9right"},
      // Names that need their ";" stay as they are without it.
      {"&trade and more", "&trade and more"},
      {"&hearts", "&hearts"},
      // Unknown names, lone ampersands and empty references stay.
      {"&unknownname; & &; &#; &#x;", "&unknownname; & &; &#; &#x;"},
      {"a&", "a&"},
      // Numeric references, with or without ";".
      {"&#65;&#x42;&#X43;&#68", "ABCD"},
      {"&#0;", "\uFFFD"},
      {"&#xD800;", "\uFFFD"},
      {"&#x110000;&#99999999999999999999;", "\uFFFD\uFFFD"},
      {"&#153; &#x80;", "\u2122 \u20AC"},  // read as Windows-1252
      {"&#x1F600;", "\U0001F600"},
      // One pass only.
      {"&amp;lt;", "&lt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeHTML(c.in), c.out) << c.in;
}

TEST(SanatizeUSPSDesc, StripsMarkupAndMarksOfTheRateAnswers) {
  const Case cases[] = {
      // The texts as they come out of the XML reader.
      {"Priority Mail Express 1-Day&lt;sup&gt;&#8482;&lt;/sup&gt;", "Priority Mail Express 1-Day"},
      {"Express Mail&lt;sup&gt;&amp;reg;&lt;/sup&gt; Hold For Pickup", "Express Mail Hold For Pickup"},
      {"USPS GXG&lt;sup&gt;&amp;trade;&lt;/sup&gt; Envelopes**", "USPS GXG Envelopes**"},
      {"Priority Mail&#174; International", "Priority Mail International"},
      // Other tags and blanks stay.
      {" Media Mail <b>Parcel</b> ", " Media Mail <b>Parcel</b> "},
      {"Library Mail", "Library Mail"},
  };
  for (const auto& c : cases) EXPECT_EQ(SanatizeUSPSDesc(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zv::usps
