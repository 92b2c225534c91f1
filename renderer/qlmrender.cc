// The program: options, the input and its passes, the output file.
//
// The input is read once more before the pages are written when the form
// needs the whole document first (the PDF and HTML page geometry) or when the
// encoding is chosen by looking at all of it. A regular file is read again
// from its start; anything else (a pipe, a terminal) is copied to an unnamed
// temporary file on the first reading, up to the spool limit.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "common/byte_scan.h"
#include "common/output_file.h"
#include "common/source_file.h"
#include "renderer/decoder.h"
#include "renderer/fonts.h"
#include "renderer/forms.h"
#include "renderer/layout.h"
#include "renderer/output.h"
#include "renderer/renderer.h"

namespace Renderer {

namespace {

constexpr std::string_view Version_Text = "QLMRENDER, Version ";

constexpr std::string_view Help_Text =
    "Usage: qlmrender [-T pdf|html|ansi|text] [-p a4|letter] [-o OUTFILE] [--title TEXT]\n"
    "                 [--author TEXT] [--subject TEXT] [--map MAPFILE]...\n"
    "                 [--font FAMILY] [--encoding utf-8|latin-1] [INFILE]...\n"
    "Shows a file formatted by qlm (CR LF line ends, a form feed per page, bold and\n"
    "underline as backspace overstrikes) as PDF, HTML, terminal text or plain text.\n"
    "\n"
    "  -T FORM          pdf, html, ansi (bold and underline for a terminal) or text;\n"
    "                   without -T: from the extension of OUTFILE (.pdf, .html,\n"
    "                   .htm, .txt), else ansi on a terminal and text otherwise\n"
    "  -p PAPER         a4 (the default) or letter, for pdf and html\n"
    "  -o OUTFILE       write OUTFILE instead of standard output\n"
    "  --title TEXT     the document title of pdf and html (default: INFILE)\n"
    "  --author TEXT    the document author of pdf and html\n"
    "  --subject TEXT   the document subject of pdf and html\n"
    "  --map MAPFILE    the page map (qlm -pm) of the next INFILE, \"-\" for none:\n"
    "                   page labels, outline and contents links in pdf and html\n"
    "  --font FAMILY    the monospace font of pdf and html (default: DejaVu Sans\n"
    "                   Mono); characters it lacks come from fontconfig's fallbacks\n"
    "  --encoding ENC   utf-8 or latin-1; the default is utf-8 when the whole input\n"
    "                   is valid UTF-8, else latin-1\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "INFILE absent or \"-\": standard input. Several INFILEs are shown one after the\n"
    "other as one document. Exit status: 0 done, 1 a file could not be read or\n"
    "written (or a page map is not one), 2 a usage error. A PDF is dated\n"
    "SOURCE_DATE_EPOCH when it is set, and not dated otherwise.\n";

struct usage_error : std::exception {
  explicit usage_error(std::string reason) : Reason(std::move(reason)) {}
  std::string Reason;
  const char* what() const noexcept override { return "usage_error"; }
};

// A file that could not be read or written: its name and the system's reason.
struct file_error : std::exception {
  file_error(std::string name, int error) : Name(std::move(name)), Error(error) {}
  std::string Name;
  int Error;
  const char* what() const noexcept override { return "file_error"; }
};

// The input is a kind of file that may never end (a device other than a
// terminal) or that cannot be read (a directory).
struct not_an_input : std::exception {
  explicit not_an_input(std::string name) : Name(std::move(name)) {}
  std::string Name;
  const char* what() const noexcept override { return "not_an_input"; }
};

// An input read only once grew past the most that is kept for its second
// reading.
struct spool_too_long : std::exception {
  spool_too_long(std::string name, std::uint64_t limit) : Name(std::move(name)), Limit(limit) {}
  std::string Name;
  std::uint64_t Limit;
  const char* what() const noexcept override { return "spool_too_long"; }
};

// The output file named is the input file.
struct output_is_input : std::exception {
  explicit output_is_input(std::string name) : Name(std::move(name)) {}
  std::string Name;
  const char* what() const noexcept override { return "output_is_input"; }
};

// A page map that is no map: its name, line and what is wrong.
struct bad_map : std::exception {
  bad_map(std::string name, std::size_t line, std::string reason)
      : Name(std::move(name)), Line(line), Reason(std::move(reason)) {}
  std::string Name;
  std::size_t Line;
  std::string Reason;
  const char* what() const noexcept override { return "bad_map"; }
};

struct Options {
  std::optional<Form> Kind;
  Paper Paper_Size = Paper::A4;
  std::string Output_Name;  // "" for standard output
  std::optional<std::string> Title;
  std::string Author;
  std::string Subject;
  std::string Font_Family{Default_Font_Family};
  Encoding Input_Encoding = Encoding::Automatic;
  std::vector<std::string> Input_Names;  // "" for standard input
  std::vector<std::string> Map_Names;    // per input in order; "" for none
  std::uint64_t Spool_Bytes = Spool_Limit;
  bool Help = false;
  bool Show_Version = false;
};

bool Ends_With(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = text[text.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

Options Parse(int argc, char** argv) {
  Options options;
  enum Long_Only {
    Title_Option = 256,
    Font_Option,
    Encoding_Option,
    Help_Option,
    Version_Option,
    Author_Option,
    Subject_Option,
    Map_Option
  };
  static const option long_options[] = {
      {"title", required_argument, nullptr, Title_Option},
      {"author", required_argument, nullptr, Author_Option},
      {"subject", required_argument, nullptr, Subject_Option},
      {"map", required_argument, nullptr, Map_Option},
      {"font", required_argument, nullptr, Font_Option},
      {"encoding", required_argument, nullptr, Encoding_Option},
      {"help", no_argument, nullptr, Help_Option},
      {"version", no_argument, nullptr, Version_Option},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;
  optind = 1;
  for (;;) {
    int previous = optind;
    int code = getopt_long(argc, argv, ":T:p:o:h", long_options, nullptr);
    if (code == -1) break;
    std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      case 'T':
        if (value == "pdf")
          options.Kind = Form::Pdf;
        else if (value == "html")
          options.Kind = Form::Html;
        else if (value == "ansi")
          options.Kind = Form::Ansi;
        else if (value == "text")
          options.Kind = Form::Text;
        else
          throw usage_error("unknown form '" + value + "' (pdf, html, ansi or text)");
        break;
      case 'p':
        if (value == "a4" || value == "A4")
          options.Paper_Size = Paper::A4;
        else if (value == "letter")
          options.Paper_Size = Paper::Letter;
        else
          throw usage_error("unknown paper '" + value + "' (a4 or letter)");
        break;
      case 'o':
        if (value.empty()) throw usage_error("empty output file name");
        options.Output_Name = value;
        break;
      case Title_Option:
        options.Title = value;
        break;
      case Author_Option:
        options.Author = value;
        break;
      case Subject_Option:
        options.Subject = value;
        break;
      case Map_Option:
        if (value.empty()) throw usage_error("empty page map name");
        options.Map_Names.push_back(value == "-" ? "" : value);
        break;
      case Font_Option:
        if (value.empty()) throw usage_error("empty font family");
        options.Font_Family = value;
        break;
      case Encoding_Option:
        if (value == "utf-8" || value == "UTF-8" || value == "utf8")
          options.Input_Encoding = Encoding::Utf_8;
        else if (value == "latin-1" || value == "latin1" || value == "iso-8859-1")
          options.Input_Encoding = Encoding::Latin_1;
        else
          throw usage_error("unknown encoding '" + value + "' (utf-8 or latin-1)");
        break;
      case 'h':
      case Help_Option:
        options.Help = true;
        break;
      case Version_Option:
        options.Show_Version = true;
        break;
      case ':':
        throw usage_error(std::string("option '") + argv[previous] + "' needs a value");
      default:
        if (optopt != 0)
          throw usage_error(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
        throw usage_error(std::string("unknown option '") + argv[previous] + "'");
    }
  }
  bool standard_input = false;
  for (; optind < argc; ++optind) {
    std::string name = argv[optind];
    if (name == "-") name.clear();
    if (name.empty()) {
      if (standard_input) throw usage_error("standard input named twice");
      standard_input = true;
    }
    options.Input_Names.push_back(name);
  }
  if (options.Input_Names.empty()) options.Input_Names.emplace_back();
  if (options.Map_Names.size() > options.Input_Names.size())
    throw usage_error("more page maps than input files");
  options.Map_Names.resize(options.Input_Names.size());
  return options;
}

Form Choose_Form(const Options& options) {
  if (options.Kind) return *options.Kind;
  const std::string& name = options.Output_Name;
  if (Ends_With(name, ".pdf")) return Form::Pdf;
  if (Ends_With(name, ".html") || Ends_With(name, ".htm")) return Form::Html;
  if (!name.empty()) return Form::Text;
  return isatty(STDOUT_FILENO) ? Form::Ansi : Form::Text;
}

// The input: read in passes, each from the start. The kinds of file the
// formatter takes as sources are taken: a regular file, a FIFO (a pipe), a
// terminal. An input that is not a regular file is kept in the spool for
// the second pass, up to SPOOL_LIMIT bytes.
class Input {
 public:
  Input(const std::string& name, std::uint64_t spool_limit)
      : name_(name.empty() ? "standard input" : name), spool_limit_(spool_limit) {
    if (name.empty()) {
      fd_ = STDIN_FILENO;
    } else {
      fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ < 0) throw file_error(name_, errno);
      owned_ = true;
    }
    struct stat info {};
    int error = fstat(fd_, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    bool source = error == 0 && Source_File::Is_Source_Kind(info.st_mode, isatty(fd_) == 1);
    if (!source) {
      // The destructor does not run for an input that was not made.
      if (owned_) close(fd_);
      if (error != 0) throw file_error(name_, error);
      throw not_an_input(name_);
    }
    seekable_ = S_ISREG(info.st_mode);
  }
  ~Input() {
    if (owned_) close(fd_);
    if (spool_ != nullptr) std::fclose(spool_);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  const std::string& Name() const { return name_; }
  // A regular file: read again from its start, or looked ahead in.
  bool Seekable() const { return seekable_; }

  // True when NAME (its link followed) is the file being read.
  bool Is(const std::string& name) const {
    struct stat read {};
    struct stat named {};
    return fstat(fd_, &read) == 0 && stat(name.c_str(), &named) == 0 &&
           read.st_dev == named.st_dev && read.st_ino == named.st_ino;
  }

  // Reads the whole input, handing each piece to TAKE. KEEP: it will be read
  // again.
  template <typename Take>
  void Read_All(bool keep, Take take) {
    if (pass_ > 0) Rewind();
    ++pass_;
    bool spool = keep && !seekable_ && pass_ == 1;
    if (spool) {
      spool_ = std::tmpfile();
      if (spool_ == nullptr) throw file_error("temporary file", errno);
    }
    for (;;) {
      ssize_t count = pass_ > 1 && spool_ != nullptr
                          ? static_cast<ssize_t>(std::fread(buffer_, 1, sizeof buffer_, spool_))
                          : read(fd_, buffer_, sizeof buffer_);
      if (count < 0) {
        if (errno == EINTR) continue;
        throw file_error(name_, errno);
      }
      if (count == 0) {
        if (pass_ > 1 && spool_ != nullptr && std::ferror(spool_))
          throw file_error("temporary file", errno);
        break;
      }
      if (spool) {
        spooled_ += static_cast<std::uint64_t>(count);
        if (spooled_ > spool_limit_) throw spool_too_long(name_, spool_limit_);
        if (std::fwrite(buffer_, 1, static_cast<std::size_t>(count), spool_) !=
            static_cast<std::size_t>(count))
          throw file_error("temporary file", errno);
      }
      take(buffer_, static_cast<std::size_t>(count));
    }
  }

  // Feeds CHECK the bytes of a regular file from FROM_HERE (else from its
  // start) to its end, until the check fails, without moving where the
  // reading goes on.
  void Check_Ahead(bool from_here, Utf8_Check& check) {
    off_t offset = from_here ? lseek(fd_, 0, SEEK_CUR) : 0;
    if (offset < 0) throw file_error(name_, errno);
    std::vector<unsigned char> buffer(sizeof buffer_);
    while (!check.Failed()) {
      ssize_t count = pread(fd_, buffer.data(), buffer.size(), offset);
      if (count < 0) {
        if (errno == EINTR) continue;
        throw file_error(name_, errno);
      }
      if (count == 0) break;
      check.Feed(buffer.data(), static_cast<std::size_t>(count));
      offset += count;
    }
  }

 private:
  void Rewind() {
    if (spool_ != nullptr) {
      if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0)
        throw file_error("temporary file", errno);
    } else if (lseek(fd_, 0, SEEK_SET) < 0) {
      throw file_error(name_, errno);
    }
  }

  std::string name_;
  std::uint64_t spool_limit_;
  std::uint64_t spooled_ = 0;
  int fd_ = -1;
  bool owned_ = false;
  bool seekable_ = false;
  int pass_ = 0;
  std::FILE* spool_ = nullptr;
  unsigned char buffer_[1 << 16];
};

// The output: standard output, or the named file, replaced through the
// output layer only when everything is written. A symbolic link named as
// the output is replaced, never followed (it may have been planted there).
class Output_Target {
 public:
  explicit Output_Target(const std::string& name) : name_(name) {
    if (name.empty()) {
      out_.emplace(STDOUT_FILENO);
      return;
    }
    try {
      file_.Create(name, Output_File::Kind::Document);
    } catch (const Output_File::cannot_create_output_file&) {
      int error = errno;
      struct stat info {};
      if (stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
      throw file_error(name_, error != 0 ? error : EIO);
    }
    out_.emplace(file_);
  }
  ~Output_Target() { file_.Discard(); }
  Output_Target(const Output_Target&) = delete;
  Output_Target& operator=(const Output_Target&) = delete;

  Output& Out() { return *out_; }
  std::string Shown_Name() const { return name_.empty() ? "standard output" : name_; }

  // Installs the file (after a failed write the old one stays as it was).
  void Commit() {
    try {
      out_->Close();
    } catch (const write_error& failure) {
      throw file_error(Shown_Name(), failure.Error);
    }
  }

 private:
  std::string name_;
  Output_File::Handle file_;
  std::optional<Output> out_;
};

// The creation date of a PDF: SOURCE_DATE_EPOCH (seconds since 1970) as an
// ISO 8601 time, or none when it is not set or not a number.
std::string Creation_Date() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return "";
  char* end = nullptr;
  errno = 0;
  long long seconds = std::strtoll(epoch, &end, 10);
  if (*end != '\0' || errno != 0 || seconds < 0) return "";
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (gmtime_r(&time, &parts) == nullptr) return "";
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) return "";
  return text;
}

// Tells once, at the end of a run, which characters no font has.
void Report_Missing(const std::vector<char32_t>& missing) {
  if (missing.empty()) return;
  constexpr std::size_t Most_Named = 16;
  std::string names;
  bool cjk = false;
  for (std::size_t i = 0; i < missing.size() && i < Most_Named; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%sU+%04X", i > 0 ? ", " : "",
                  static_cast<unsigned>(missing[i]));
    names += code;
  }
  for (char32_t code : missing)
    if (Width_Of(code) == 2) cjk = true;
  if (missing.size() > Most_Named)
    names += " and " + std::to_string(missing.size() - Most_Named) + " more";
  std::fprintf(stderr, "qlmrender: no installed font has %s; %s drawn as a box%s\n", names.c_str(),
               missing.size() == 1 ? "it is" : "they are",
               cjk ? " (the Debian packages fonts-noto-cjk and fonts-wqy-microhei cover East Asian "
                     "characters)"
                   : "");
}

// The map file whole: a file too large to be a map is refused by its size.
Page_Map Read_Map(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw file_error(name, errno);
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      int error = errno;
      close(fd);
      throw file_error(name, error);
    }
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.size() > Max_Map_Size) {
      close(fd);
      throw bad_map(name, 0, "larger than any page map");
    }
  }
  close(fd);
  try {
    return Parse_Page_Map(text);
  } catch (const map_error& failure) {
    throw bad_map(name, failure.Line, failure.Reason);
  }
}

// What the first reading of an input finds: its measure, how it is read
// and its size.
struct Input_Measure {
  Document_Measure Measure;
  bool Utf8 = false;
  bool Settled = true;  // Utf8 is known (else it is found at the first byte above 127)
  unsigned long long Bytes = 0;
};

// The widest line and the longest page of all inputs; the Unicode font when
// any needs it.
void Merge(Document_Measure& whole, const Document_Measure& part) {
  whole.Pages += part.Pages;
  whole.Widest_Line = std::max(whole.Widest_Line, part.Widest_Line);
  whole.Longest_Page = std::max(whole.Longest_Page, part.Longest_Page);
}

int Render(const Options& options) {
  Form form = Choose_Form(options);
  bool measured = form == Form::Pdf || form == Form::Html;
  bool automatic = options.Input_Encoding == Encoding::Automatic;
  std::vector<std::unique_ptr<Input>> inputs;
  for (const std::string& name : options.Input_Names) {
    inputs.push_back(std::make_unique<Input>(name, options.Spool_Bytes));
    // Replacing an input by its own rendering would lose it.
    if (!options.Output_Name.empty() && inputs.back()->Is(options.Output_Name))
      throw output_is_input(options.Output_Name);
  }
  std::vector<std::optional<Page_Map>> maps;
  for (const std::string& name : options.Map_Names) {
    maps.emplace_back();
    if (!name.empty()) maps.back() = Read_Map(name);
  }
  // The maps matter to the forms that measure the document; a map of
  // another form of its input is left out.
  const bool uses_maps = measured && std::any_of(maps.begin(), maps.end(),
                                                 [](const auto& map) { return map.has_value(); });

  Form_Options form_options;
  form_options.Kind = form;
  form_options.Paper_Size = options.Paper_Size;
  form_options.Title = options.Title ? *options.Title : inputs.front()->Name();
  form_options.Author = options.Author;
  form_options.Subject = options.Subject;
  form_options.Font_Family = options.Font_Family;

  // The fonts of a PDF are found first: the column width is the font's.
  std::optional<Font_Set> fonts;
  double advance = Default_Advance;
  if (form == Form::Pdf) {
    fonts.emplace(options.Font_Family);
    advance = fonts->Advance_Em();
    if (fonts->Substituted())
      std::fprintf(stderr, "qlmrender: the font family '%s' is not installed; '%s' is used\n",
                   options.Font_Family.c_str(), fonts->Primary_Family().c_str());
    form_options.Creation_Date = Creation_Date();
  }

  // The text forms of regular files are written in one reading: ASCII reads
  // alike in both encodings, so an input's encoding is needed only at its
  // first byte above 127, and is found then by looking ahead in the file.
  const bool settle_late = automatic && !measured &&
                           std::all_of(inputs.begin(), inputs.end(),
                                       [](const auto& input) { return input->Seekable(); });

  // The first reading: the encoding, and the measure of the document as
  // UTF-8 when it may be read so. A document that turns out not to be valid
  // UTF-8 is measured again, as Latin-1.
  std::size_t wrap = Wrap_Columns(options.Paper_Size, advance);
  // The PDF wraps long lines into rows: a line is handed over in pieces of
  // whole rows (and whole tabs), each drawn as it comes.
  std::size_t piece_columns = form == Form::Pdf ? wrap * 8 * 64 : 0;
  // CHECK: tell whether the input is UTF-8 (in VALID); the decoder of a
  // measured form tells it from the bytes it could not read as UTF-8, and
  // stops at the first, since the measure is then taken again.
  auto measure = [&](Input& input, bool as_utf8, bool check, unsigned long long& bytes,
                     bool& valid) {
    Document_Measure result;
    result.Wrap_Columns = wrap;
    std::optional<Decoder> decoder;
    std::optional<Utf8_Check> checker;
    if (measured) {
      decoder.emplace(
          as_utf8, [&result](const Line& line, std::size_t) { result.Add_Line(line); },
          [&result](const Page& page) { result.End_Page(page); });
      decoder->Hand_Over_Long_Lines(piece_columns);
      decoder->Take_Plain_Lines(
          [&result](std::string_view text, std::size_t) { result.Add_Plain_Line(text.size()); });
    } else if (check) {
      checker.emplace();
    }
    auto decoding = [&] { return decoder && !(check && decoder->Saw_Invalid()); };
    bytes = 0;
    input.Read_All(true, [&](const unsigned char* bytes_read, std::size_t count) {
      bytes += count;
      if (checker) checker->Feed(bytes_read, count);
      if (decoding()) decoder->Feed(bytes_read, count);
    });
    if (decoding()) decoder->Finish();
    valid = checker ? checker->Finish() : !(decoder && decoder->Saw_Invalid());
    return result;
  };
  std::vector<Input_Measure> found(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Input_Measure& input = found[i];
    input.Utf8 = options.Input_Encoding == Encoding::Utf_8;
    if (settle_late) {
      input.Settled = false;
    } else if (automatic) {
      input.Measure = measure(*inputs[i], true, true, input.Bytes, input.Utf8);
      bool unused = false;
      if (!input.Utf8 && measured)
        input.Measure = measure(*inputs[i], false, false, input.Bytes, unused);
    } else if (measured) {
      bool unused = false;
      input.Measure = measure(*inputs[i], input.Utf8, false, input.Bytes, unused);
    }
  }
  form_options.Utf8 = found.front().Utf8 || settle_late;
  form_options.Measure = found.front().Measure;
  for (std::size_t i = 1; i < found.size(); ++i) {
    Merge(form_options.Measure, found[i].Measure);
    form_options.Utf8 = form_options.Utf8 || found[i].Utf8;
  }

  Document_Map document_map;
  if (uses_maps) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const Page_Map* map = maps[i] ? &*maps[i] : nullptr;
      const std::size_t sheets = found[i].Measure.Pages;
      if (map != nullptr && !map->Describes(found[i].Bytes, sheets)) {
        std::fprintf(stderr,
                     "qlmrender: %s: warning: the page map of another form of %s (%llu bytes, %zu "
                     "sheets, not %llu and %zu); shown without it\n",
                     options.Map_Names[i].c_str(), inputs[i]->Name().c_str(), map->Bytes,
                     map->Sheets, found[i].Bytes, sheets);
        map = nullptr;
      }
      document_map.Add(map, sheets);
    }
    form_options.Map = &document_map;
  }

  Output_Target target(options.Output_Name);
  Output& out = target.Out();
  std::unique_ptr<Form_Writer> writer;
  Pdf_Writer* pdf = nullptr;
  Text_Writer* text_writer = nullptr;
  switch (form) {
    case Form::Pdf:
      writer = std::make_unique<Pdf_Writer>(form_options, *fonts, out);
      pdf = static_cast<Pdf_Writer*>(writer.get());
      break;
    case Form::Html:
      writer = std::make_unique<Html_Writer>(form_options, out);
      break;
    case Form::Ansi:
      writer = std::make_unique<Ansi_Writer>(out);
      break;
    case Form::Text:
      writer = std::make_unique<Text_Writer>(form_options.Utf8, out);
      text_writer = static_cast<Text_Writer*>(writer.get());
      break;
  }
  // An input found at its first byte above 127 to be UTF-8 or not. The text
  // form writes UTF-8 when any input is UTF-8: the inputs before were ASCII
  // only, so this one and those after it tell, once.
  bool form_settled = false;
  auto settle = [&](std::size_t i, const unsigned char* rest, std::size_t count) {
    Utf8_Check check;
    check.Feed(rest, count);
    inputs[i]->Check_Ahead(true, check);
    found[i].Utf8 = check.Finish();
    found[i].Settled = true;
    if (form_settled) return;
    form_settled = true;
    bool any = i > 0 || found[i].Utf8;
    for (std::size_t k = i + 1; k < inputs.size() && !any; ++k) {
      Utf8_Check whole;
      inputs[k]->Check_Ahead(false, whole);
      found[k].Utf8 = whole.Finish();
      found[k].Settled = true;
      any = found[k].Utf8;
    }
    if (text_writer != nullptr) text_writer->Read_As_Utf8(any);
  };
  try {
    // The sheets of each input follow those of the inputs before it.
    std::size_t sheets_before = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      std::size_t sheets = 0;
      // A line cut at the most columns a line may have is named once, as
      // it is written (with its input's name when there are several).
      Decoder decoder(
          found[i].Utf8,
          [&](const Line& line, std::size_t page_number) {
            if (line.Cut)
              std::fprintf(
                  stderr, "qlmrender: %s%spage %zu, line %zu: longer than %zu columns; cut there\n",
                  inputs.size() > 1 ? inputs[i]->Name().c_str() : "", inputs.size() > 1 ? ": " : "",
                  page_number, decoder.Line_In_Page(), Decoder::Max_Columns);
            writer->Put_Line(line, sheets_before + page_number);
          },
          [&](const Page& page) {
            Page sheet = page;
            sheet.Number += sheets_before;
            writer->End_Page(sheet);
            ++sheets;
          });
      decoder.Hand_Over_Long_Lines(piece_columns);
      // A plain line goes to the form as its bytes (the PDF makes its cells
      // from them, at less cost than the decoder's).
      decoder.Take_Plain_Lines([&](std::string_view text, std::size_t page_number) {
        writer->Put_Plain_Line(text, sheets_before + page_number);
      });
      inputs[i]->Read_All(false, [&](const unsigned char* bytes, std::size_t count) {
        if (!found[i].Settled) {
          const std::size_t ascii =
              Byte_Scan::First_Outside(reinterpret_cast<const char*>(bytes), count, 0, 0x7F);
          if (ascii < count) {
            decoder.Feed(bytes, ascii);
            settle(i, bytes + ascii, count - ascii);
            decoder.Read_As_Utf8(found[i].Utf8);
            bytes += ascii;
            count -= ascii;
          }
        }
        decoder.Feed(bytes, count);
      });
      decoder.Finish();
      // An input of ASCII only is valid UTF-8.
      if (!found[i].Settled) {
        found[i].Utf8 = true;
        found[i].Settled = true;
      }
      sheets_before += sheets;
    }
    writer->Close();
  } catch (const write_error& failure) {
    throw file_error(target.Shown_Name(), failure.Error);
  }
  target.Commit();
  if (pdf != nullptr) Report_Missing(pdf->Missing());
  return 0;
}

}  // namespace

int Main(int argc, char** argv, std::uint64_t spool_limit) {
  Options options;
  try {
    options = Parse(argc, argv);
    options.Spool_Bytes = spool_limit;
  } catch (const usage_error& failure) {
    std::fprintf(stderr, "qlmrender: %s\n", failure.Reason.c_str());
    return 2;
  }
  if (options.Help || options.Show_Version) {
    std::string text(options.Help ? Help_Text : Version_Text);
    if (!options.Help) {
      text += Version_Number;
      text += '\n';
    }
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      return 1;
    return 0;
  }
  try {
    return Render(options);
  } catch (const file_error& failure) {
    std::fprintf(stderr, "qlmrender: %s: %s\n", failure.Name.c_str(), std::strerror(failure.Error));
  } catch (const not_an_input& failure) {
    std::fprintf(stderr, "qlmrender: %s: not a file, a FIFO or a terminal\n", failure.Name.c_str());
  } catch (const spool_too_long& failure) {
    std::fprintf(stderr,
                 "qlmrender: %s: longer than %llu bytes, the most kept of an input that cannot "
                 "be read twice\n",
                 failure.Name.c_str(), static_cast<unsigned long long>(failure.Limit));
  } catch (const bad_map& failure) {
    std::fprintf(stderr, "qlmrender: %s:%zu: error: %s\n", failure.Name.c_str(), failure.Line,
                 failure.Reason.c_str());
  } catch (const output_is_input& failure) {
    std::fprintf(stderr, "qlmrender: %s: the output file is also the input file\n",
                 failure.Name.c_str());
  } catch (const font_missing& failure) {
    std::fprintf(stderr,
                 "qlmrender: no font was found for '%s' (Debian package fonts-dejavu-core has "
                 "the default, DejaVu Sans Mono)\n",
                 failure.Family.c_str());
  } catch (const pdf_error& failure) {
    std::fprintf(stderr, "qlmrender: the PDF library failed (%s)\n", failure.Reason.c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "qlmrender: out of memory\n");
  }
  return 1;
}

}  // namespace Renderer
