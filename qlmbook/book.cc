// The run of a book: the document formatted into the work folder until its
// contents settle, the index made and formatted when the document has
// entries, both rendered as one output.
#include "qlmbook/book.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/output_file.h"
#include "qlmbook/steps.h"

namespace Qlmbook {

namespace {

constexpr std::string_view Help_Text =
    "Usage: qlmbook [-u8] [-da|-db|-du] [-poN] [--index-head FILE] [--title TEXT]\n"
    "               [--author TEXT] [--subject TEXT] [-o OUTFILE] SOURCE...\n"
    "Formats the sources with qlm as one document, again until the contents it\n"
    "prints settle (four runs at most), makes and formats its index with qlmidx\n"
    "and qlm when it has index entries, and writes document and index as one\n"
    "output. Every file between the steps is kept in a private work folder,\n"
    "removed at the end; nothing else is written, and no question is asked.\n"
    "\n"
    "  -u8, -da, -db, -du, -poN\n"
    "                     the formatter's options, for document and index\n"
    "  --index-head FILE  formatted before the index (its page layout, title)\n"
    "  --title TEXT       the document title of pdf and html (default: the stem\n"
    "                     of the first source)\n"
    "  --author TEXT      the author of pdf and html\n"
    "  --subject TEXT     the subject of pdf and html\n"
    "  -o OUTFILE         the output; its extension chooses the form: .pdf, .html\n"
    "                     (.htm), .ansi (bold and underline for a terminal) or .txt\n"
    "                     (the formatted file itself); default: the first source's\n"
    "                     name with .pdf, beside it\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Each step's console goes to standard error after its name (\"qlm: \").\n"
    "Exit status: 0 done, else the first failing step's: 1 (an error was reported\n"
    "or a file could not be read or written; a step that reported errors but\n"
    "finished still gives the output), 2 a usage error; 128 plus the signal\n"
    "number when interrupted.\n";

// What each step is given besides the options of the book: the formatting
// runs write over their own output and write the page map of what they
// formatted, the document runs print the previous run's contents, the index
// has its pages merged and its entries sorted by letters.
constexpr std::string_view Document_Options[] = {"-ow", "-pm", "-fc"};
constexpr std::string_view Index_Options[] = {"-m", "-c"};
constexpr std::string_view Index_Format_Options[] = {"-ow", "-pm"};

// Runs of the document before its contents must have settled.
constexpr int Most_Runs = 4;

constexpr std::string_view Document_Name = "document.txt";
constexpr std::string_view Index_Name = "index.txt";
constexpr std::string_view Rendered_Name = "book.out";
constexpr std::string_view Index_Entry_File = "qlm.idx";
constexpr std::string_view Index_Source = "qlmidx.qlm";
constexpr std::string_view Map_Name = "qlm.map";
constexpr std::string_view Document_Map_Name = "document.map";
constexpr std::string_view Index_Map_Name = "index.map";
// Formatted before the index head: a contents entry of the last table, so
// that the book's outline gets a bookmark for the index (its entry goes to
// the page map only; the table is never printed).
constexpr std::string_view Index_Mark_Name = "index-mark.qlm";
constexpr std::string_view Index_Mark = ".cl 5 Index\n";

struct stopped : std::exception {
  const char* what() const noexcept override { return "stopped"; }
};

struct Book {
  Options Settings;
  std::string Programs;  // the folder of qlm, qlmidx and qlmrender
  std::string Work;      // the private work folder
  int Status = 0;        // the first failing step's
};

void Say(const std::string& text) {
  std::string line = "qlmbook: " + text + "\n";
  if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size()) {
    // Standard error is gone; the exit status still tells.
  }
}

void Fail(Book& book, int status) {
  if (book.Status == 0) book.Status = status;
}

std::string In_Work(const Book& book, std::string_view name) {
  return book.Work + "/" + std::string(name);
}

bool Exists(const std::string& name) {
  struct stat status {};
  return stat(name.c_str(), &status) == 0;
}

std::string Read_File(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// qlm, qlmidx and qlmrender are found beside qlmbook.
std::string Programs_Folder(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = argv0;
  std::string folder = self.parent_path().string();
  return folder.empty() ? "." : folder;
}

// Runs one step and shows its console (show false: the caller shows it,
// unless the step stops the book).
// A step that could not start, ended by a signal, or found its command line
// unusable stops the book; one that reported errors sets the status 1.
Steps::Result Step(Book& book, std::string_view program, const std::vector<std::string>& arguments,
                   bool show = true) {
  Steps::Result result;
  if (Steps::Stop_Signal() != 0) throw stopped();
  std::string path = book.Programs + "/" + std::string(program);
  int error = Steps::Run(path, arguments, result);
  std::string prefix = std::string(program) + ": ";
  if (error != 0) {
    Say("cannot start " + path + ": " + std::strerror(error));
    Fail(book, 1);
    throw stopped();
  }
  bool stops = Steps::Stop_Signal() != 0 || result.Status >= 2;
  if (show || stops) Steps::Show(prefix, result.Console);
  if (result.Status != 0) Fail(book, result.Status == 2 ? 2 : 1);
  if (stops) throw stopped();
  return result;
}

// A file a step should have left; without it the book stops.
void Need(Book& book, const std::string& name) {
  if (Exists(name)) return;
  Fail(book, 1);
  throw stopped();
}

Contents_Tables Collected_Tables(const Book& book) {
  Contents_Tables tables;
  for (size_t table = 0; table < tables.size(); ++table) {
    std::string name = "cnt0.prv";
    name[3] = static_cast<char>('0' + table);
    name = In_Work(book, name);
    if (Exists(name)) tables[table] = Parse_Table(Read_File(name));
  }
  return tables;
}

bool Is_Empty(const Contents_Tables& tables) {
  for (const std::vector<Contents_Entry>& table : tables) {
    if (!table.empty()) return false;
  }
  return true;
}

std::vector<std::string> With(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

template <size_t Count>
std::vector<std::string> Listed(const std::string_view (&options)[Count]) {
  return {std::begin(options), std::end(options)};
}

// qlm takes every argument that begins with a minus sign for an option.
std::string As_Input(const std::string& name) {
  return !name.empty() && name[0] == '-' ? "./" + name : name;
}

// The page map the last formatting run wrote takes a name of its own, so
// that the next run keeps it.
void Keep_Map(const Book& book, std::string_view name) {
  std::string map = In_Work(book, Map_Name);
  if (Exists(map)) std::rename(map.c_str(), In_Work(book, name).c_str());
}

// The map of a formatted file for the renderer; "-" for none (the run that
// formatted it reported why).
std::string Map_Of(const Book& book, std::string_view name) {
  std::string map = In_Work(book, name);
  return Exists(map) ? map : "-";
}

// The document, formatted with the previous run's contents at every .pc
// until no entry's page changes. Only the last run's console is shown: the
// earlier ones differ only in the contents they had to leave out.
void Format_Document(Book& book) {
  std::vector<std::string> sources;
  for (const std::string& source : book.Settings.Sources) sources.push_back(As_Input(source));
  std::vector<std::string> arguments = With({book.Settings.Formatter_Options,
                                             Listed(Document_Options),
                                             {"-wd" + book.Work},
                                             sources,
                                             {In_Work(book, Document_Name)}});
  Contents_Tables previous;
  Steps::Result last;
  bool settled = false;
  for (int run = 1; run <= Most_Runs && !settled; ++run) {
    last = Step(book, "qlm", arguments, false);
    Need(book, In_Work(book, Document_Name));
    Contents_Tables collected = Collected_Tables(book);
    settled = run == 1 ? Is_Empty(collected) : collected == previous;
    if (!settled && run == Most_Runs) {
      std::string moved;
      for (const std::string& entry : Moved_Entries(previous, collected)) {
        moved.append(moved.empty() ? "" : ", ").append(entry);
      }
      Steps::Show("qlm: ", last.Console);
      Say("warning: the contents did not settle in " + std::to_string(Most_Runs) +
          " runs; the last run is rendered; entries that moved: " + moved);
      break;
    }
    previous = std::move(collected);
  }
  if (settled) Steps::Show("qlm: ", last.Console);
  Keep_Map(book, Document_Map_Name);
}

// The index of the entries the document wrote, formatted with the
// document's options after the index head; false when there is none.
bool Make_Index(Book& book) {
  if (!Exists(In_Work(book, Index_Entry_File))) return false;
  std::vector<std::string> utf8;
  if (book.Settings.Utf8) utf8.emplace_back("-u8");
  Step(book, "qlmidx", With({Listed(Index_Options), utf8, {"-wd" + book.Work}}));
  Need(book, In_Work(book, Index_Source));
  const std::string mark = In_Work(book, Index_Mark_Name);
  std::ofstream(mark, std::ios::binary) << Index_Mark;
  std::vector<std::string> head = {mark};
  if (book.Settings.Index_Head) head.push_back(As_Input(*book.Settings.Index_Head));
  Step(book, "qlm",
       With({book.Settings.Formatter_Options,
             Listed(Index_Format_Options),
             {"-wd" + book.Work},
             head,
             {In_Work(book, Index_Source), In_Work(book, Index_Name)}}));
  Need(book, In_Work(book, Index_Name));
  Keep_Map(book, Index_Map_Name);
  return true;
}

void Report_File_Failure(const Output_File::Handle& file, int error) {
  Say(file.Name() + ": " + std::strerror(error));
}

// Document and index as one formatted file; the index starts on a sheet of
// its own.
std::string Formatted_Book(const Book& book, bool with_index) {
  std::string formatted = Read_File(In_Work(book, Document_Name));
  if (with_index) {
    if (!formatted.empty() && formatted.back() != '\f') formatted.push_back('\f');
    formatted.append(Read_File(In_Work(book, Index_Name)));
  }
  return formatted;
}

void Write_File(Book& book, const std::string& name, std::string_view bytes) {
  Output_File::Handle output;
  try {
    output.Create(name, Output_File::Kind::Document);
  } catch (const Output_File::cannot_create_output_file&) {
    Say(name + ": " + Output_File::Create_Failure_Reason());
    Fail(book, 1);
    throw stopped();
  }
  output.Put(bytes);
  output.Finish();
  if (Steps::Stop_Signal() != 0 || output.Failed()) {
    output.Discard();
    Fail(book, 1);
    throw stopped();
  }
  output.Install();
  if (output.Failed()) Fail(book, 1);
}

std::string Stem(std::string_view name) {
  if (!name.empty() && name[0] == '@') name.remove_prefix(1);
  return std::filesystem::path(name).stem().string();
}

// The book is made in the work folder and then takes the output's name, so
// that the user's folder never holds a part of it: the old output stays
// whole until the new one is complete.
void Render(Book& book, bool with_index) {
  const Options& settings = book.Settings;
  if (settings.Output_Form == Form::Formatted_Text) {
    Write_File(book, settings.Output_Name, Formatted_Book(book, with_index));
    return;
  }
  std::string rendered = In_Work(book, Rendered_Name);
  std::vector<std::string> arguments{"-T"};
  switch (settings.Output_Form) {
    case Form::Pdf:
      arguments.emplace_back("pdf");
      break;
    case Form::Html:
      arguments.emplace_back("html");
      break;
    default:
      arguments.emplace_back("ansi");
      break;
  }
  arguments.insert(arguments.end(),
                   {"--title", settings.Title.value_or(Stem(settings.Sources[0])), "-o", rendered});
  if (settings.Author) arguments.insert(arguments.end(), {"--author", *settings.Author});
  if (settings.Subject) arguments.insert(arguments.end(), {"--subject", *settings.Subject});
  // Each input with its own page map, in the order of the inputs.
  arguments.insert(arguments.end(), {"--map", Map_Of(book, Document_Map_Name)});
  if (with_index) arguments.insert(arguments.end(), {"--map", Map_Of(book, Index_Map_Name)});
  arguments.push_back(In_Work(book, Document_Name));
  if (with_index) arguments.push_back(In_Work(book, Index_Name));
  Step(book, "qlmrender", arguments);
  Need(book, rendered);
  Write_File(book, settings.Output_Name, Read_File(rendered));
}

// A source, a response file (after its "@") or the index head that cannot
// be read, or that the output would replace, is named before any step runs.
bool Inputs_Readable(const Options& settings) {
  std::vector<std::string> inputs = settings.Sources;
  if (settings.Index_Head) inputs.push_back(*settings.Index_Head);
  struct stat output {};
  bool output_exists = stat(settings.Output_Name.c_str(), &output) == 0;
  for (std::string name : inputs) {
    if (!name.empty() && name[0] == '@') name.erase(0, 1);
    struct stat status {};
    if (output_exists && stat(name.c_str(), &status) == 0 && status.st_dev == output.st_dev &&
        status.st_ino == output.st_ino) {
      Say("the output " + settings.Output_Name + " is the input " + name);
      return false;
    }
    int error = 0;
    if (stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      error = EISDIR;
    } else if (access(name.c_str(), R_OK) != 0) {
      error = errno;
    }
    if (error != 0) {
      Say(name + ": " + std::strerror(error));
      return false;
    }
  }
  return true;
}

bool Make_Work_Folder(Book& book) {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "qlmbook-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    Say("cannot make a work folder in " + base.string() + ": " + std::strerror(errno));
    return false;
  }
  book.Work = pattern;
  return true;
}

}  // namespace

int Main(int argc, char** argv) {
  Book book;
  try {
    book.Settings = Parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  } catch (const usage_error& failure) {
    Say(failure.Reason + " (qlmbook --help shows the usage)");
    return 2;
  }
  if (book.Settings.Help || book.Settings.Show_Version) {
    std::string text(book.Settings.Help ? Help_Text : Version);
    if (!book.Settings.Help) text += '\n';
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      return 1;
    return 0;
  }
  if (!Inputs_Readable(book.Settings)) return 1;
  Steps::Guard();
  book.Programs = Programs_Folder(argc > 0 ? argv[0] : "qlmbook");
  if (!Make_Work_Folder(book)) return 1;
  Output_File::Set_Failure_Report(&Report_File_Failure);
  try {
    Format_Document(book);
    bool with_index = Make_Index(book);
    Render(book, with_index);
  } catch (const stopped&) {
    // Told where it happened; the old output stays as it was.
  }
  std::error_code error;
  std::filesystem::remove_all(book.Work, error);
  if (error) Say("cannot remove the work folder " + book.Work + ": " + error.message());
  if (int signal_number = Steps::Stop_Signal(); signal_number != 0) {
    Say("Interrupted");
    return 128 + signal_number;
  }
  return book.Status;
}

}  // namespace Qlmbook
