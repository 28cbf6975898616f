// The file named by -o, for trekwise's subcommands and for trekwise-office: never a log, and a
// file replaced only once the new one is whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace trek {

/// Writes all size bytes to fd, going on after an interrupted or a partial
/// write: 0, or the errno of the write that failed (ENOSPC for one that
/// took nothing).
int writeAll(int fd, const char* data, size_t size);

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

/// The file written with -o FILE. A file that exists is replaced only once
/// all of the output is written: it goes into a temporary file in the same
/// folder, which is synced and renamed over the name (a link stays, and the
/// file it leads to is replaced), with the replaced file's permissions. The
/// output never goes into a log: a log's name, or a file that is, by any name
/// or link, a log of the current folder or one of the files the command
/// reads, is refused before anything is written.
class OutputFile {
 public:
  OutputFile() = default;
  /// Removes the temporary file unless it has been put in place.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Gets ready for a subcommand's output to stream(). Something that is
  /// not a regular file (a device, a FIFO) is written into as it is. False,
  /// with why not in a few words after the name, when it must not or cannot.
  bool open(const std::string& name, const std::vector<std::string>& logsRead, std::string& whyNot);

  /// Gets ready for a workbook or a PDF, written to temporaryName() or
  /// descriptor(): only a regular file is replaced, and a log's name counts
  /// where a link leads. False, with why not, when it must not or cannot.
  bool create(const std::string& target, const std::vector<std::string>& reads,
              std::string& whyNot);

  std::ostream& stream() { return stream_; }
  /// The file written into, and the temporary file's name (empty when the
  /// output goes straight into the file).
  int descriptor() const { return fd_; }
  const std::string& temporaryName() const { return temporary_; }

  /// Puts the output in place; false, with why not, and the named file as it
  /// was, when not all of it could be written.
  bool commit(std::string& whyNot);

 private:
  /// The temporary file beside target, to replace it with mode in the end; 0 or the errno.
  int makeTemporary(const std::string& target, mode_t mode);
  /// Closes the file and removes the temporary one, leaving the named file as it was.
  void abandon();

  DescriptorBuffer buffer_;
  std::ostream stream_{&buffer_};
  int fd_ = -1;
  std::string temporary_;  ///< empty when the file is written into directly
  std::string target_;     ///< the file the output replaces or creates
  mode_t mode_ = 0;        ///< the permissions it gets
};

}  // namespace trek
