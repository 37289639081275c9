// A shared library opened when it is first needed. libpng and libjpeg
// serve only some files (PNG icon images, full-colour icon saves, the JPEG
// types our own decoder does not read); mapping and binding them at every
// start would cost a run of peekar-tool more than a small decode does.
#pragma once

namespace peekar {

class SharedLibrary {
public:
    // Opens the library by its soname, binding its symbols at once and
    // keeping them out of the global namespace. The library stays loaded
    // for the rest of the process.
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }

    // Points `function` at the library's symbol `name`; false (and a null
    // pointer) when the library is not open or has no such symbol.
    template <class Function>
    bool Bind(Function& function, const char* name) const {
        void* address = Symbol(name);
        function = reinterpret_cast<Function>(address);
        return address != nullptr;
    }

private:
    void* Symbol(const char* name) const;

    void* handle_;
};

}  // namespace peekar
