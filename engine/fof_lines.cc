#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "common/byte_scan.h"
#include "common/characters.h"
#include "common/checked.h"
#include "common/constants.h"
#include "common/text_measure.h"
#include "common/utf8_text.h"
#include "engine/fof.h"
#include "engine/fof_internal.h"

namespace FOF {

namespace {

using Constants::Message;
using namespace Internal;

constexpr int Buffer_Size = static_cast<int>(Line_Buffer_Size);
constexpr char Backspace = '\b';
constexpr char Underline_Mark = '_';

using Characters::Is_Blank_Like;

bool Is_Punctuation(char c) { return c == '!' || c == ',' || c == '.' || c == ';' || c == '?'; }

// Punctuation is overstruck by itself unless everything is underlined.
char Underline_Byte(const Engine& e, char c) {
  if (Is_Blank_Like(c)) return c;
  if (e.Flags[Underline_All] || !Is_Punctuation(c)) return Underline_Mark;
  return c;
}

void Start_Line(Engine& e) {
  int position;
  if (Value(e, Temp_Indent) > 0) {
    position = Value(e, Temp_Indent) + Value(e, Page_Offset);
    e.Values[Temp_Indent] = 0;
  } else {
    position = Left_Start(e);
  }
  position = std::max(position, 1);
  if (position - 1 > Buffer_Size) throw range_error(position - 1, 0, Buffer_Size);
  e.Next_Position = position;
  e.Column = position - 1;
  // Every byte of a line is written at or after its start: the margin of
  // the line before is still there, and only what lies beyond it is blanked.
  if (e.Column > e.Blank_Margin) {
    std::memset(e.Line_Buffer + e.Blank_Margin, ' ',
                static_cast<size_t>(e.Column - e.Blank_Margin));
  }
  e.Blank_Margin = e.Column;
  e.Last_Char = ' ';
  e.Line_Empty = false;
  e.Gaps_Known = true;
  e.Gap_Count = 0;
}

void Store_Byte(Engine& e, char c) {
  if (e.Next_Position > Buffer_Size) throw range_error(e.Next_Position, 1, Buffer_Size);
  e.Line_Buffer[e.Next_Position - 1] = c;
  ++e.Next_Position;
}

// Underline marks first, then the bold repetition: the order of filled words
// (nofill lines have it the other way round). The gap blanks are never
// overstruck. One backspace per column of the word, the underline bytes of
// its characters, and a repetition of whole characters only. The bytes go in
// one by one, so those that fit stay when the buffer runs out.
template <typename Measure>
void Overstrike(Engine& e, std::string_view word, long width) {
  if (e.Flags[Underline]) {
    for (long i = 0; i < width; ++i) Store_Byte(e, Backspace);
    Text_Measure::For_Underline_Bytes<Measure>(
        word, Underline_Mark, [&e](char c) { return Underline_Byte(e, c); },
        [&e](char c) { Store_Byte(e, c); });
  }
  if (e.Flags[Bold]) {
    for (long i = 0; i < width; ++i) Store_Byte(e, Backspace);
    for (size_t i = 0; i < word.size();) {
      const size_t length = Measure::First(word.substr(i)).Length;
      const long end = e.Next_Position - 1 + static_cast<long>(length);
      if (end > Buffer_Size) throw range_error(end, 0, Buffer_Size);
      for (size_t k = 0; k < length; ++k) Store_Byte(e, word[i + k]);
      i += length;
    }
  }
}

// A word of ASCII bytes has as many columns as bytes.
void Overstrike_Word(Engine& e, std::string_view word, long width) {
  if (e.Utf8 && !Utf8_Text::Is_Ascii(word)) {
    Overstrike<Text_Measure::Columns>(e, word, width);
  } else {
    Overstrike<Text_Measure::Bytes>(e, word, width);
  }
}

// Places a word of Width columns after its gap (0, 1 or 2 blanks). Called
// for every word of the document: kept free of calls on the plain path.
inline void Put_What(Engine& e, std::string_view word, int gap, long width) {
  try {
    const long length = gap + static_cast<long>(word.size());
    if (e.Next_Position - 1 + length > Buffer_Size) {
      throw range_error(e.Next_Position - 1 + length, 0, Buffer_Size);
    }
    char* target = e.Line_Buffer + e.Next_Position - 1;
    if (gap > 0) {
      target[0] = ' ';
      e.Gap_Start[e.Gap_Count++] = e.Next_Position - 1;
    }
    if (gap > 1) target[1] = ' ';
    std::memcpy(target + gap, word.data(), word.size());
    e.Next_Position += static_cast<int>(length);
    e.Column += static_cast<int>(gap + width);
    e.Last_Char = word.back();
    if (e.Flags[Underline] || e.Flags[Bold]) Overstrike_Word(e, word, width);
  } catch (...) {
    Messages::Error(Message::M_4_2_R);
  }
}

// Widens the gaps after the first word as repeated left-to-right passes do:
// each pass gives every gap one blank more, leftmost first, until the extra
// blanks run out, so gap i (from 0) ends with Extra / Gaps more blanks, plus
// one when i < Extra mod Gaps. A gap is a run of blanks; the two-blank gap
// after a sentence counts as one, and the indentation is never widened. The
// passes that would make the line longer than the buffer are not made: the
// earlier ones stay and the failure is raised.
void Spread_Spaces(Engine& e, int extra) {
  char* line = e.Line_Buffer;
  const int used = e.Next_Position - 1;
  // The gaps as the words were placed, unless other bytes joined the line
  // (or it was widened before): then as they stand in the buffer.
  const int* starts = e.Gap_Start;
  int gaps = e.Gap_Count;
  if (!e.Gaps_Known) {
    const int first_word =
        static_cast<int>(Byte_Scan::First_Above_Blank(line, 0, static_cast<size_t>(used)));
    gaps = Byte_Scan::Gap_Starts(line, first_word, used, e.Found_Gap_Start);
    starts = e.Found_Gap_Start;
  }
  e.Gaps_Known = false;
  if (gaps == 0) return;
  const bool fits = used + extra <= Buffer_Size;
  const int per_gap = fits ? extra / gaps : (Buffer_Size - used) / gaps;
  const int widened_once_more = fits ? extra % gaps : 0;
  int added = per_gap * gaps + widened_once_more;
  const int length = used + added;
  if (per_gap == 0) {
    // The usual case, fewer extra blanks than gaps: only the leftmost gaps
    // get one blank each (none at all when not even one pass fits). The
    // text after gap k moves right by k + 1, in pieces from the right end.
    int piece_end = used;
    for (int k = widened_once_more - 1; k >= 0; --k) {
      const int from = starts[k] + 1;
      std::memmove(line + from + k + 1, line + from, static_cast<size_t>(piece_end - from));
      line[from + k] = ' ';
      piece_end = starts[k] + 1;
    }
  } else {
    // In place from the right end: every byte moves right by the blanks
    // added in the gaps up to it. The leftmost gap always gets some, so the
    // moving ends there and the bytes before it stay.
    int gap = gaps;
    for (int i = used - 1; added > 0; --i) {
      const char c = line[i];
      line[i + added] = c;
      if (c == ' ' && line[i - 1] != ' ') {
        --gap;
        const int blanks = per_gap + (gap < widened_once_more ? 1 : 0);
        added -= blanks;
        for (int k = 0; k < blanks; ++k) line[i + added + k] = ' ';
      }
    }
  }
  e.Next_Position = length + 1;
  if (!fits) throw range_error();
}

// Sixteen bytes at a time, at least once: the target takes up to sixteen
// more, and as many behind the source are read.
inline void Move_In_Blocks(char* to, const char* from, long size) {
  long i = 0;
  do {
    std::memcpy(to + i, from + i, 16);
    i += 16;
  } while (i < size);
}

// Writes the line as Spread_Spaces would widen it by Extra blanks, when the
// widened line fits in the buffer and its gaps are known, straight into the
// output's buffer: the line is moved once. The leftmost gaps get the blanks
// that do not go round. False, with nothing done, when the output's buffer
// has no room for it as one piece.
bool Put_Spread_Line(Engine& e, int extra) {
  const int used = e.Next_Position - 1;
  const int gaps = e.Gap_Count;
  const int length = used + extra;
  char* to = e.Output_Handle.Line_Place(static_cast<size_t>(length));
  if (to == nullptr) return false;
  static_assert(Output_File::Handle::Line_Slack >= 16);
  const char* line = e.Line_Buffer;
  const int per_gap = extra / gaps;
  const int widened_once_more = extra % gaps;
  const int widened = per_gap > 0 ? gaps : widened_once_more;
  int from = 0;
  if (per_gap == 0) {
    // The usual case: one blank more in each of the leftmost gaps.
    for (int k = 0; k < widened; ++k) {
      const int start = e.Gap_Start[k];
      Move_In_Blocks(to, line + from, start - from);
      to += start - from;
      *to++ = ' ';
      from = start;
    }
  } else {
    for (int k = 0; k < widened; ++k) {
      const int start = e.Gap_Start[k];
      Move_In_Blocks(to, line + from, start - from);
      to += start - from;
      const int blanks = per_gap + (k < widened_once_more ? 1 : 0);
      for (int i = 0; i < blanks; i += 16) std::memset(to + i, ' ', 16);
      to += blanks;
      from = start;
    }
  }
  Move_In_Blocks(to, line + from, used - from);
  e.Output_Handle.Line_Placed(static_cast<size_t>(length));
  return true;
}

// Column is not changed: the line is written right afterwards, as
// Break_Line writes it.
void Justify_And_Break_Line(Engine& e) {
  const int extra = Right_Limit(e) - e.Column;
  const bool direct =
      extra > 0 && e.Gaps_Known && e.Gap_Count > 0 && e.Next_Position - 1 + extra <= Buffer_Size;
  if (!direct) {
    if (extra > 0) Spread_Spaces(e, extra);
    Break_Line(&e);
    return;
  }
  // Break_Line's steps, the bytes of the widened line written as they are
  // made; the line in the buffer is left as it was placed, which is not
  // seen: the next line starts over it.
  Reporting_Failures(Message::M_4_2_C, [&] {
    Check_Page_Full(e);
    Note_Body_Line(e);
    if (!Put_Spread_Line(e, extra)) {
      Spread_Spaces(e, extra);
      e.Output_Handle.Put_Line(
          std::string_view(e.Line_Buffer, static_cast<size_t>(e.Next_Position - 1)));
    }
    e.Line_Empty = true;
    ++e.Line_Count;
    Space_After_Line(e);
  });
}

// The blanks between the last character placed on a line and the next word:
// none after a blank, and only the period gets two; "!" and "?" get one.
constexpr int Gap_After(char last) {
  if (last == ' ') return 0;
  return last == '.' ? 2 : 1;
}

int Gap_Before_Word(const Engine& e) { return e.Line_Empty ? 0 : Gap_After(e.Last_Char); }

// Put_Word's steps for a word that does not fit on the line being built, up
// to placing it: the line is ended (justified when justify is on) and a new
// one started. False when a step failed: reported as Put_Word reports it,
// and the word is then not placed.
[[gnu::noinline]] bool Break_Before_Word(Engine& e) {
  try {
    if (e.Flags[Justify] && !e.Line_Empty) {
      Justify_And_Break_Line(e);
    } else {
      Break_Line(&e);
    }
    Start_Line(e);
    return true;
  } catch (...) {
    Messages::Error(Message::M_4_2_S);
    return false;
  }
}

// A word too long for an empty line is placed anyway and runs past the right
// limit; the next word then starts a new line. Width is the word's columns.
void Put_Word(Engine& e, std::string_view word, long width) {
  try {
    if (e.First_Page_Pending) Start_First_Page(e);
    const int gap = Gap_Before_Word(e);
    if (e.Column + gap + width <= Right_Limit(e)) {
      if (e.Line_Empty) Start_Line(e);
      Put_What(e, word, gap, width);
      return;
    }
    if (!Break_Before_Word(e)) return;
    Put_What(e, word, 0, width);
  } catch (...) {
    Messages::Error(Message::M_4_2_S);
  }
}

// A text longer than any line can be: word by word on the general road.
template <bool Utf8>
void Put_Long_Text(Engine& e, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && Is_Blank_Like(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !Is_Blank_Like(text[i])) ++i;
    if (i > start) {
      const std::string_view word = text.substr(start, i - start);
      Put_Word(e, word, Utf8 ? Utf8_Text::Width(word) : static_cast<long>(word.size()));
    }
  }
}

// The columns of a word: its bytes, or in UTF-8 its display width. The word
// lies in the padded text (sixteen readable bytes behind it).
template <bool Utf8>
inline long Word_Width(std::string_view word) {
  if constexpr (Utf8) {
    const size_t size = word.size();
    if (size <= 16) {
      if (Utf8_Text::Is_Ascii_Padded(word.data(), size)) return static_cast<long>(size);
      return Utf8_Text::Width_Of_Characters(word);
    }
    return Utf8_Text::Width(word);
  } else {
    return static_cast<long>(word.size());
  }
}

// Cuts a text line into its words, from the left. The line is copied into
// the engine's Padded_Text with blanks behind it, so that the scan and the
// word moves may read a little past the end of the text.
class Word_Cutter {
 public:
  Word_Cutter(Engine& e, std::string_view text) : data_(e.Padded_Text), size_(text.size()) {
    Copy_Text(e.Padded_Text, text.data(), size_);
    std::memset(e.Padded_Text + size_, ' ', Text_Padding);
    at_ = Byte_Scan::First_Above_Blank(data_, 0, size_);
  }

  // Where the next word starts; False when there is none. The scan then
  // stands at that start: the caller finds the word's end and resumes
  // after it (Resume_After), or Next does.
  [[gnu::always_inline]] bool Next_Start(const char*& start) {
    if (first_word_) {
      // The constructor has found the first word.
      first_word_ = false;
      if (at_ == size_) return false;
    } else if (at_ + 1 < size_ && !Is_Blank_Like(data_[at_ + 1])) {
      // Words are mostly one blank apart: that case is decided on one
      // byte, so the next word need not wait for the search.
      ++at_;
    } else {
      at_ = Byte_Scan::First_Above_Blank(data_, at_, size_);
      if (at_ == size_) return false;
    }
    start = data_ + at_;
    return true;
  }

  // The next word; False when there is none. Called for every word, and
  // always inlined into the word loops: left to itself the link-time
  // inliner drops it whenever code elsewhere grows, which costs a few
  // percent of a run.
  [[gnu::always_inline]] bool Next(std::string_view& word) {
    const char* start = nullptr;
    if (!Next_Start(start)) return false;
    at_ = Byte_Scan::Padded_Word_End(data_, at_);
    word = std::string_view(start, static_cast<size_t>(data_ + at_ - start));
    return true;
  }

  // The padded text and the size of the text in it, for the fill loop that
  // scans on its own; it gives back where it stopped: at the blank (or the
  // end) after the last word it took.
  const char* Data() const { return data_; }
  size_t Size() const { return size_; }
  void Resume_After(size_t end) {
    at_ = end;
    first_word_ = false;
  }

 private:
  const char* data_;
  size_t size_;
  // Copies the text: sixteen bytes at a time, the last block taken from
  // the text's end (it may overlap the one before); a short text in two
  // pieces that may overlap. Nothing past the text is read.
  static void Copy_Text(char* to, const char* from, size_t size) {
    if (size >= 16) {
      for (size_t i = 0; i + 16 < size; i += 16) std::memcpy(to + i, from + i, 16);
      std::memcpy(to + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size != 0) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  }

  // Where the scan stands: after the first word always at the blank that
  // ended the word before, or at the end; before it, at the first word.
  size_t at_ = 0;
  bool first_word_ = true;
};

// Where the fill loop left a text: at its end, at a word that the road
// through Put_Word must take, or after a word it has dealt with itself.
enum class Fill_Stop { Text_Ended, General_Word, Word_Done };

// Places the word at Start and the words after it on the started line, which has no
// overstrike, as Put_Word would, with the line's state held in locals. A word
// that no longer fits ends the line and starts the next one, as in Put_Word
// (the same steps, in the same order), and goes on the new line. Stops at the
// end of the text, or with Word set to a word that must take the road through
// Put_Word: one that fits by its columns but not in the line buffer.
//
// The blank bits of the text (see the window below) give a word's length
// and, mostly, where the next word starts: words are mostly one blank
// apart. The sixteen bytes from the word's start are moved as one block.
// The room left on the line shrinks by each word and its
// gap; for a line of bytes without overstrikes, columns and bytes shrink
// together, and one room is the smaller of the two.
template <bool Utf8>
Fill_Stop Fill_Words(Engine& e, Word_Cutter& words, const char* start, std::string_view& word) {
  // The bits past the group count as blanks: the first one ends a word of
  // sixteen bytes or more, and the next word is then searched for.
  constexpr uint64_t Past_Group = uint64_t{1} << Byte_Scan::Group_Size;
  const char* const data = words.Data();
  const size_t size = words.Size();
  char* const line = e.Line_Buffer;

  // The line's state in locals: taken from the engine, given back to it.
  // Only the word, the line's end and room, the gap and where the next gap
  // goes are needed from word to word; the rest waits for the line's end.
  long next = 0, line_start = 0, limit = 0, column_room = 0, column_room_start = 0, gap = 0;
  int* gap_at = nullptr;
  auto take_line = [&] {
    next = e.Next_Position - 1;
    line_start = next;
    column_room_start = Right_Limit(e) - e.Column;
    column_room = column_room_start;
    const long byte_room = Buffer_Size - next;
    limit = next + (Utf8 ? byte_room : std::min(column_room, byte_room));
    gap = Gap_After(e.Last_Char);
    gap_at = e.Gap_Start + e.Gap_Count;
  };
  auto give_line = [&] {
    const long placed = next - line_start;
    e.Column += static_cast<int>(Utf8 ? column_room_start - column_room : placed);
    e.Next_Position += static_cast<int>(placed);
    if (placed > 0) e.Last_Char = line[next - 1];
    e.Gap_Count = static_cast<int>(gap_at - e.Gap_Start);
  };
  // The blanks of the 64 bytes from Window, as bits: a word's end and the
  // next word's start come from them without a new look at the bytes, so
  // one word's scan need not wait for the one before. The word starts From
  // bytes into the window, which moves on when fewer than seventeen of its
  // bytes are left from there.
  const char* window = start;
  size_t from = 0;
  uint64_t window_blanks = Byte_Scan::Blank_Like_Bits_64(window);
  take_line();
  for (;;) {
    if (from > Text_Window - Byte_Scan::Group_Size - 1) [[unlikely]] {
      window += from;
      from = 0;
      window_blanks = Byte_Scan::Blank_Like_Bits_64(window);
    }
    const char* const at = window + from;  // the word's first byte
    uint64_t blanks = (window_blanks >> from) | Past_Group;
    size_t length = static_cast<size_t>(std::countr_zero(blanks));
    const bool long_word = length == Byte_Scan::Group_Size;
    if (long_word) [[unlikely]] {
      length = Byte_Scan::Padded_Word_End(at, Byte_Scan::Group_Size);
      blanks = ~uint64_t{0};
    }
    long width = static_cast<long>(length);
    if constexpr (Utf8) {
      if (!long_word) {
        const Byte_Scan::Bytes group = Byte_Scan::Load(at);
        const uint32_t high = Byte_Scan::Group_Bits(
            reinterpret_cast<Byte_Scan::Bytes>(group >= static_cast<unsigned char>(0x80)));
        if ((high & ((uint32_t{1} << length) - 1)) != 0) {
          width = Utf8_Text::Width_Of_Characters(std::string_view(at, length));
        }
      } else {
        width = Utf8_Text::Width(std::string_view(at, length));
      }
    }
    long need = gap + static_cast<long>(length);
    if ((Utf8 && gap + width > column_room) || next + need > limit) [[unlikely]] {
      const long columns_left = Utf8 ? column_room : column_room_start - (next - line_start);
      give_line();
      word = std::string_view(at, length);
      words.Resume_After(static_cast<size_t>(at - data) + length);
      if (gap + width <= columns_left) return Fill_Stop::General_Word;
      if (!Break_Before_Word(e)) return Fill_Stop::Word_Done;
      take_line();
      // On the new line the word goes in even past the right limit; only a
      // full buffer keeps it out, and Put_What reports that.
      if (static_cast<long>(length) > Buffer_Size - next) {
        Put_What(e, word, 0, width);
        return Fill_Stop::Word_Done;
      }
      need = static_cast<long>(length);
    }
    char* target = line + next;
    target[0] = ' ';  // the gap, when there is one; the word covers it otherwise
    target[1] = ' ';
    *gap_at = static_cast<int>(next);
    gap_at += gap != 0;
    // The word's bytes are moved as one block of sixteen: both buffers have
    // room behind.
    if (!long_word) {
      std::memcpy(target + gap, at, Byte_Scan::Group_Size);
    } else {
      std::memcpy(target + gap, at, length);
    }
    next += need;
    if constexpr (Utf8) column_room -= gap + width;
    const char* const end = at + length;
    gap = end[-1] == '.' ? 2 : 1;
    // The next word: right behind one blank, or found by a search. A byte
    // above blank behind that blank lies in the text, since the text is
    // followed by blanks.
    if (((blanks >> ((length + 1) & 63)) & 1) == 0) {
      from += length + 1;
    } else {
      const size_t found =
          Byte_Scan::First_Above_Blank(data, static_cast<size_t>(end - data), size);
      if (found == size) {
        give_line();
        words.Resume_After(size);
        return Fill_Stop::Text_Ended;
      }
      from = static_cast<size_t>(data + found - window);
    }
  }
}

// Cuts a text line into words and fills them in. The words that simply fit
// on the line being built, or start the next one (no overstrike), take the
// short road of Fill_Words; every other word takes the road through
// Put_Word, which places it the same way. Words are runs of bytes above
// blank in UTF-8 too, so a no-break space joins its words.
template <bool Utf8>
void Put_Filled_Text(Engine& e, std::string_view text) {
  if (text.size() > Line_Buffer_Size) {
    Put_Long_Text<Utf8>(e, text);
    return;
  }
  Word_Cutter words(e, text);
  std::string_view word;
  for (;;) {
    if (!e.Line_Empty && !e.Flags[Underline] && !e.Flags[Bold]) {
      // The fill loop finds the word's end itself.
      const char* start = nullptr;
      if (!words.Next_Start(start)) break;
      const Fill_Stop stop = Fill_Words<Utf8>(e, words, start, word);
      if (stop == Fill_Stop::Text_Ended) break;
      if (stop == Fill_Stop::Word_Done) continue;
    } else if (!words.Next(word)) {
      break;
    }
    Put_Word(e, word, Word_Width<Utf8>(word));
  }
}

template <typename Measure>
void Put_Underline(Engine& e, std::string_view text) {
  char chunk[256];
  size_t n = 0;
  Text_Measure::For_Underline_Bytes<Measure>(
      text, Underline_Mark, [&e](char c) { return Underline_Byte(e, c); },
      [&](char c) {
        if (n == sizeof chunk) {
          e.Output_Handle.Put(std::string_view(chunk, n));
          n = 0;
        }
        chunk[n++] = c;
      });
  e.Output_Handle.Put(std::string_view(chunk, n));
}

// A nofill line goes straight to the output: the centring pad, then the
// indentation, then the text unchanged; the bold repetition comes before the
// underline marks here. The length is in columns.
void Put_Nofill_Line(Engine& e, std::string_view text) {
  Output_File::Handle& out = e.Output_Handle;
  const bool columns = e.Utf8 && !Utf8_Text::Is_Ascii(text);
  const long length =
      columns ? Utf8_Text::Width_Of_Characters(text) : static_cast<long>(text.size());
  Break_Line(&e);
  Check_Page_Full(e);
  Note_Body_Line(e);
  Start_Line(e);
  e.Line_Empty = true;
  if (e.Flags[Center]) {
    const long width = Text_Width(e);
    if (width < 0) throw range_error(width, 0, Buffer_Size);
    if (width > length) Put_Repeated(out, ' ', (width - length) / 2);
  }
  out.Put(std::string_view(e.Line_Buffer, static_cast<size_t>(e.Column)));
  out.Put(text);
  if (e.Flags[Bold]) {
    Put_Repeated(out, Backspace, length);
    out.Put(text);
  }
  if (e.Flags[Underline]) {
    Put_Repeated(out, Backspace, length);
    if (columns) {
      Put_Underline<Text_Measure::Columns>(e, text);
    } else {
      Put_Underline<Text_Measure::Bytes>(e, text);
    }
  }
  out.New_Line();
  ++e.Line_Count;
  Space_After_Line(e);
}

}  // namespace

void Put_Line(Formatted_File file, std::string_view text) {
  Reporting_Failures(Message::M_4_2_Q, [&] {
    Engine& e = Open_Engine(file);
    Start_First_Page(e);
    if (!e.Flags[Fill]) {
      Put_Nofill_Line(e, text);
      return;
    }
    // A line of ASCII bytes has as many columns as bytes.
    if (e.Utf8 && !Utf8_Text::Is_Ascii(text)) {
      Put_Filled_Text<true>(e, text);
    } else {
      Put_Filled_Text<false>(e, text);
    }
  });
}

// The bytes take no column: the gap before the next word is still decided by
// the word before them.
void Put_Invisible_Word(Formatted_File file, std::string_view text) {
  Reporting_Failures(Message::M_4_2_P, [&] {
    Engine& e = Open_Engine(file);
    Start_First_Page(e);
    if (e.Line_Empty) Start_Line(e);
    const long end = e.Next_Position - 1 + static_cast<long>(text.size());
    if (end > Buffer_Size) throw range_error(end, 0, Buffer_Size);
    e.Gaps_Known = false;  // the bytes may hold blanks of their own
    std::memcpy(e.Line_Buffer + e.Next_Position - 1, text.data(), text.size());
    e.Next_Position += static_cast<int>(text.size());
  });
}

// The line is taken as written once its bytes are out, before the count and
// the spacing lines: a failure there must not leave it to be written again.
void Break_Line(Formatted_File file) {
  Reporting_Failures(Message::M_4_2_C, [&] {
    Engine& e = Open_Engine(file);
    if (e.Line_Empty) return;
    Check_Page_Full(e);
    Note_Body_Line(e);
    e.Output_Handle.Put_Line(
        std::string_view(e.Line_Buffer, static_cast<size_t>(e.Next_Position - 1)));
    e.Line_Empty = true;
    ++e.Line_Count;
    Space_After_Line(e);
  });
}

// Blank lines that do not fit on the page end it and are not carried over.
void Skip(Formatted_File file, int lines) {
  Reporting_Failures(Message::M_4_2_W, [&] {
    Engine& e = Open_Engine(file);
    Start_First_Page(e);
    Break_Line(file);
    const long spacing = Check_Range<0, Max_Line_Count>(Value(e, Spacing));
    const int need = static_cast<int>(Check_Range<0, Max_Line_Count>(spacing * lines + lines));
    if (!Has_Room(e, need)) {
      New_Page(e);
      return;
    }
    for (int i = 0; i < lines; ++i) {
      e.Output_Handle.New_Line();
      ++e.Line_Count;
      Space_After_Line(e);
    }
  });
}

// A page break before the first page has started writes no frame: the
// document does not begin with an empty page.
void Break_Page(Formatted_File file) {
  Reporting_Failures(Message::M_4_2_D, [&] {
    Engine& e = Open_Engine(file);
    if (e.First_Page_Pending) return;
    Break_Line(file);
    New_Page(e);
  });
}

// Before the first page has started, the number becomes that of the first
// page.
void Break_Page(Formatted_File file, int next_page_number) {
  Reporting_Failures(Message::M_4_2_E, [&] {
    Engine& e = Open_Engine(file);
    if (e.First_Page_Pending) {
      e.Page_Number = next_page_number;
      e.First_Page_Number_Given = true;
      return;
    }
    Break_Line(file);
    New_Page(e, next_page_number);
  });
}

}  // namespace FOF
