/*
 * Maps a C++ type to a way of getting an object of it: a ready instance, a function that creates
 * one, or a function that takes two parameters. The register methods each write one entry, and
 * registering a type again replaces its entry. get() returns the stored instance or runs the
 * creator, and keeps the result only for lazy singletons. Objects are held as shared_ptr<void> and
 * cast back to T, which is sound because the key is that same T. Register a type before the first
 * get() for it.
 */
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

// Process-wide service registry keyed by type. Used only on the UI thread.
class Registry {
public:
    // A logic_error, since asking for an unregistered type, or in the wrong way, is a mistake in
    // the program. The text carries typeid's name, whose form depends on the compiler.
    struct NotRegistered : std::logic_error {
        using std::logic_error::logic_error;
    };

    // The key is T exactly as written here: an object registered under its interface is found by
    // the interface, not by its concrete class.
    template <class T>
    void registerSingleton(std::shared_ptr<T> instance) {
        Entry entry;
        entry.instance = std::move(instance);
        _entries[typeid(T)] = std::move(entry);
    }

    // Nothing is created until the first get(). The lambda erases T, so that creators of all types
    // fit the one Entry.
    template <class T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> create) {
        Entry entry;
        entry.create = [create = std::move(create)]() -> std::shared_ptr<void> { return create(); };
        entry.isSingleton = true;
        _entries[typeid(T)] = std::move(entry);
    }

    // Leaves isSingleton false, so each get() runs the creator again and the caller gets what it
    // returns.
    template <class T>
    void registerFactory(std::function<std::shared_ptr<T>()> create) {
        Entry entry;
        entry.create = [create = std::move(create)]() -> std::shared_ptr<void> { return create(); };
        _entries[typeid(T)] = std::move(entry);
    }

    // The function goes into a std::any with its full signature, which the two-parameter get()
    // must name exactly to take it out again.
    template <class T, class P1, class P2>
    void registerFactoryParam(std::function<std::shared_ptr<T>(P1, P2)> create) {
        Entry entry;
        entry.createWithParams = std::move(create);
        _entries[typeid(T)] = std::move(entry);
    }

    // Singletons and plain factories.
    template <class T>
    std::shared_ptr<T> get() {
        Entry& entry = find<T>();
        if (entry.instance) return std::static_pointer_cast<T>(entry.instance);
        if (!entry.create)
            throw NotRegistered(std::string("registered with parameters: ") + name<T>());
        // Copies: the constructor may register or unregister types, this one included.
        const auto create = entry.create;
        const bool isSingleton = entry.isSingleton;
        auto created = create();
        // The entry is looked up afresh, as the creator may have erased the one found above. If
        // the type is no longer registered, the caller still gets the object but nothing is
        // stored.
        if (isSingleton && isRegistered<T>()) find<T>().instance = created;
        return std::static_pointer_cast<T>(created);
    }

    // P1 and P2 are deduced from the arguments and no conversion applies: a factory registered for
    // (QString, int) is not found by get<T>("a", 1), whose first type is const char*. Pass
    // QString("a") instead.
    template <class T, class P1, class P2>
    std::shared_ptr<T> get(P1 first, P2 second) {
        Entry& entry = find<T>();
        // The pointer form of any_cast gives null on another signature or an empty any, where the
        // reference form would throw bad_any_cast.
        auto* create =
            std::any_cast<std::function<std::shared_ptr<T>(P1, P2)>>(&entry.createWithParams);
        if (!create)
            throw NotRegistered(std::string("no factory with these parameters: ") + name<T>());
        return (*create)(std::move(first), std::move(second));
    }

    template <class T>
    bool isRegistered() const {
        return _entries.contains(typeid(T));
    }

    // A singleton that exists already; looking it up constructs nothing.
    template <class T>
    bool isCreated() const {
        const auto it = _entries.find(typeid(T));
        return it != _entries.end() && it->second.instance != nullptr;
    }

    // Drops only the registry's own share: objects already handed out live on with their holders.
    // An unknown type is ignored.
    template <class T>
    void unregister() {
        _entries.erase(typeid(T));
    }

    // For tests: forget every registration.
    void reset() {
        auto old = std::move(_entries);
        _entries.clear();
        old.clear();  // destroy after the map is consistent: destructors may look things up
    }

private:
    // One of instance, create or createWithParams is set at registration; a lazy singleton gains
    // its instance later, beside its creator.
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> create;
        std::any createWithParams;
        bool isSingleton = false;
    };

    template <class T>
    static const char* name() {
        return typeid(T).name();
    }

    template <class T>
    Entry& find() {
        auto it = _entries.find(typeid(T));
        if (it == _entries.end())
            throw NotRegistered(std::string("type not registered: ") + name<T>());
        return it->second;
    }

    std::unordered_map<std::type_index, Entry> _entries;
};

// The one registry. Never destroyed: services live until the process ends.
inline Registry& di = *new Registry;
