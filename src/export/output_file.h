// Where a subcommand's output goes with -o FILE: never into a log, and a file replaced only whole.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace trek {

/// An output stream's buffer that hands every write straight to a file
/// descriptor: the subcommands write their output in blocks of their own.
class DescriptorBuffer : public std::streambuf {
 public:
  void attach(int fd) { fd_ = fd; }
  /// The errno of the first write that failed, or 0.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  int fd_ = -1;
  int error_ = 0;
};

/// The file a subcommand writes with -o FILE. A file that exists is replaced
/// only once all of the output is written: it goes into a temporary file in
/// the same folder, which is synced and renamed over the name. Something that
/// is not a regular file (a device, a FIFO) is written into as it is.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Gets ready to write the output of a subcommand that reads logsRead
  /// into the named file. False, with why not in a few words, when it must
  /// not or cannot: the output never goes into a log, so a name a log has
  /// (MILEAGE.TRK, a closed month, a rescue log) is refused, and so is a file
  /// that is, by any name or link, a log of the current folder or one of
  /// logsRead.
  bool open(const std::string& name, const std::vector<std::string>& logsRead, std::string& whyNot);
  std::ostream& stream() { return stream_; }
  /// Puts the output in place; false, with why not, and the named file as it
  /// was, when not all of it could be written.
  bool commit(std::string& whyNot);

 private:
  /// Removes the temporary file, leaving the named file as it was.
  void abandon();

  DescriptorBuffer buffer_;
  std::ostream stream_{&buffer_};
  int fd_ = -1;
  std::string temporary_;  ///< empty when the file is written into directly
  std::string target_;
};

}  // namespace trek
