// Paths: '/' and '\' are both accepted as separators on input; paths this code builds
// use '/'. Texts answered as `char*` are malloc'ed (see strings.h).
#pragma once

bool IsPathSeparator(int c);
// Starts with a separator, or with a letter and ':'.
bool IsAbsolutePath(const char* path);
// The part after the last separator (null for null).
const char* FileNameOf(const char* path);
// A copy of the part before the last separator, null when there is none.
char* DirectoryOf(const char* path);
// The part of the file name after its first '.', or null.
const char* ExtensionOf(const char* path);
char* ExtensionCopy(const char* path);
// directory + '/' (when missing) + name + '.' + extension; null for an empty name.
char* JoinPath(const char* directory, const char* name, const char* extension);
// The first n characters of the directory (all for n < 0), '/', name; null for a null
// name. An empty directory part answers a copy of the name.
char* CombinePath(const char* directory, int n, const char* name);
// An absolute name as it is, else the name placed in the directory of file.
char* RelativeToFile(const char* file, const char* name);
// The first readable file among: each directory of the ';'-separated list, the
// directory of file, the name as written (only the name itself when it is absolute).
char* FindInPathList(const char* file, const char* name, const char* list);
// A relative path joined to directory (or to the current directory). slashMode turns
// backslashes into slashes.
char* MakeAbsolutePath(const char* path, bool slashMode = false, const char* directory = nullptr);
// A name resolved against the directory of a module's source file (modulePath); an
// absolute name, or no module path, is made absolute from the current directory.
char* ResolveModulePath(const char* name, const char* modulePath, bool slashMode);
// Backslashes to '/', "./" parts and "name/.." pairs removed, in place.
char* NormalizePath(char* path);
// The same on a new copy; null for a null or empty path.
char* CopyNormalizedPath(const char* path);
// The path's base name with its last extension replaced. A non-empty directory is put
// in front; an empty one gives the base name alone; a null one keeps the path's own.
char* ReplaceExtension(const char* directory, const char* path, const char* extension);
// In place: mode 0 turns '/' into '\', mode 1 '\' into '/'.
char* ConvertSlashes(char* path, int mode);
// A new path of up to three parts, missing ones skipped. Its short form is asked for where
// a path is written into a makefile; this file system has no second, shorter name of a
// path (a path with blanks is quoted where it is written), so each form is the path itself.
char* StrCat3ShortPath(const char* a, const char* b, const char* c, bool shortForm);
// Changes the current directory; true on success.
bool ChangeDirectory(const char* path);
char* GetCurrentDir();
// The absolute path of the running program.
char* ProgramPath();
