/*
 * Builds names by drawing table entries from the caller's SampleRandom and joining them up to a
 * field's width. Port names start from an invented word, while ship and user names use whole words
 * from the tables. The generator's state is all that carries over from one name to the next. The
 * number and order of draws therefore shape the result: a resized table or an added draw changes
 * what the same seed gives from there on.
 */
#include "sample_data/sample_names.h"

#include "datafile_builder/data_file_layout.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace dockward::sample {

namespace {

// The same widths that sample_file.cpp pads the stored names to.
constexpr std::size_t kPortNameWidth = test::layout::kPortName.width;
constexpr std::size_t kShipNameWidth = test::layout::kShipName.width;
constexpr std::size_t kUserNameWidth = test::layout::kUserName.width;

constexpr std::array<std::string_view, 24> kOpeningSyllables = {
    "Ar",  "Bel", "Cor", "Dra", "El",  "Fen", "Gal", "Hes", "Ir", "Jor", "Kel", "Lum",
    "Mor", "Nev", "Or",  "Pax", "Quo", "Ras", "Sil", "Tor", "Ul", "Vex", "Wen", "Zar"};
constexpr std::array<std::string_view, 20> kClosingSyllables = {
    "an", "ax", "ea", "en",  "eth", "ia",  "is",  "on",  "or",  "os",
    "um", "us", "yx", "ara", "ine", "ova", "ust", "ith", "ade", "orn"};
constexpr std::array<std::string_view, 12> kPlaceWords = {"Station", "Outpost", "Depot",    "Reach",
                                                          "Haven",   "Yards",   "Exchange", "Point",
                                                          "Landing", "Market",  "Relay",    "Hold"};
constexpr std::array<std::string_view, 20> kShipAdjectives = {
    "Silent",    "Iron",   "Crimson", "Restless", "Amber",  "Distant",  "Lucky",
    "Hollow",    "Swift",  "Patient", "Burning",  "Quiet",  "Stubborn", "Pale",
    "Wandering", "Golden", "Broken",  "Faithful", "Copper", "Midnight"};
constexpr std::array<std::string_view, 20> kShipNouns = {
    "Comet",   "Heron",   "Lantern", "Anvil",   "Drifter", "Promise", "Falcon",
    "Mule",    "Kestrel", "Harvest", "Orbit",   "Tinker",  "Beacon",  "Marten",
    "Voyager", "Sparrow", "Ledger",  "Thistle", "Otter",   "Meridian"};
constexpr std::array<std::string_view, 24> kFirstNames = {
    "Ada",   "Bram",   "Cleo",  "Dario",  "Edda", "Finn", "Greta", "Hugo",
    "Ines",  "Jasper", "Kira",  "Lionel", "Mara", "Nico", "Olga",  "Pavel",
    "Quinn", "Rosa",   "Soren", "Tilde",  "Ugo",  "Vera", "Wim",   "Yara"};
constexpr std::array<std::string_view, 24> kFamilyNames = {
    "Abernathy",   "Blackwood",   "Castellano", "Drummond",  "Eriksen",    "Fairweather",
    "Grimaldi",    "Halloran",    "Ivanova",    "Jankowski", "Kowalczyk",  "Lindqvist",
    "Montgomery",  "Nakamura",    "Oyelaran",   "Pemberton", "Quatermain", "Rasmussen",
    "Szczepanski", "Thorvaldsen", "Underhill",  "Vasquez",   "Whitlock",   "Zielinski"};
constexpr std::array<std::string_view, 10> kTitles = {
    "Captain",   "Admiral", "Doctor", "Commodore", "Professor",
    "Navigator", "Trader",  "Baron",  "Sister",    "Old"};
constexpr std::array<std::string_view, 10> kEpithets = {
    "the Bold", "the Quiet", "the Younger", "of the Rim", "the Unlucky",
    "the Fair", "the Lost",  "of Belenos",  "the Third",  "the Patient"};

// An invented word of two or three syllables, such as "Korvaxen".
std::string MakeWord(SampleRandom& random) {
  const std::string_view opening = random.PickFrom(kOpeningSyllables);
  std::string word{opening};
  const std::string_view middle = random.PickFrom(kOpeningSyllables);
  // Chance is drawn only when the syllables differ, so a word takes three draws or four. About 38
  // words in 100 get the middle one (23/24 of 40 percent): "Kel", "Vex" and "on" give "Kelvexon".
  if (middle != opening && random.Chance(40)) {
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(middle[0])));
    word += middle.substr(1);
  }
  word += random.PickFrom(kClosingSyllables);
  return word;
}

// Joins the words with blanks, leaving out from the end whatever doesn't fit into width.
std::string JoinWithin(std::initializer_list<std::string_view> words, std::size_t width) {
  std::string joined;
  for (std::string_view word : words) {
    // The blank counts too: "Kelvexon" and "Exchange" need 8 + 1 + 8 = 17. The first word that
    // doesn't fit ends the joining, even if a later one would fit.
    const std::size_t needed = joined.empty() ? word.size() : joined.size() + 1 + word.size();
    if (needed > width) {
      break;
    }
    if (!joined.empty()) {
      joined += ' ';
    }
    joined += word;
  }
  return joined;
}

} // namespace

// A quarter of the names are one invented word, a quarter two, and half a word with a place. An
// invented word has at most nine letters, so even two of them take only 19 characters.
std::string MakePortName(SampleRandom& random) {
  const std::string first = MakeWord(random);
  switch (random.Between(0, 3)) {
  case 0:
    return JoinWithin({first}, kPortNameWidth);
  case 1:
    // The second word is a temporary that lives until JoinWithin has returned its own copy of the
    // letters.
    return JoinWithin({first, MakeWord(random)}, kPortNameWidth);
  default:
    return JoinWithin({first, random.PickFrom(kPlaceWords)}, kPortNameWidth);
  }
}

std::string MakeShipName(SampleRandom& random) {
  // Drawn for every name, so a ship takes three draws whether or not it keeps the article.
  const bool with_article = random.Chance(30);
  const std::string name =
      JoinWithin({random.PickFrom(kShipAdjectives), random.PickFrom(kShipNouns)}, kShipNameWidth);
  const std::string named_with_article = "The " + name;
  // "Iron Mule" has room for the article (13 characters), but "Wandering Meridian" would grow from
  // 18 to 22 and goes without it.
  return with_article && named_with_article.size() <= kShipNameWidth ? named_with_article : name;
}

std::string MakeUserName(SampleRandom& random) {
  const std::string_view first = random.PickFrom(kFirstNames);
  // Drawn even for case 1, which doesn't use it; moving the draw would change the names a seed
  // gives.
  const std::string_view family = random.PickFrom(kFamilyNames);
  switch (random.Between(0, 3)) {
  case 0:
    return JoinWithin({random.PickFrom(kTitles), first, family}, kUserNameWidth);
  case 1:
    return JoinWithin({first, random.PickFrom(kEpithets)}, kUserNameWidth);
  default:
    return JoinWithin({first, family}, kUserNameWidth);
  }
}

} // namespace dockward::sample
