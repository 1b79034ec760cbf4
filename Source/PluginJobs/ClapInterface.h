/*
 * Declares the binary contract between this host and a CLAP plugin: records of function pointers
 * that one side fills and the other calls. A library's entry hands out a factory, the factory
 * lists descriptors, and create_plugin turns an id and a clap_host into a clap_plugin. From then
 * on both sides look up tables by string id through get_extension, which answers null for what a
 * side lacks. Audio and notes travel in one clap_process per block, and saved state through the
 * two streams. Nothing here owns memory or checks a pointer, so callers test optional tables
 * before they call.
 */
#pragma once

// The CLAP plugin interface at version 1.2.10, as much of it as the host uses:
// the entry, the plugin factory, descriptors, the plugin and host records, the
// process call with its audio buffers and note events, the streams, and the
// extensions audio-ports, state, gui, timer-support, posix-fd-support (plugin
// side) and log, thread-check, state, params, gui, timer-support,
// posix-fd-support (host side). Plain C layout; the static_asserts pin sizes and offsets
// of the 64-bit ABI, so a wrong field order fails the build, not a plugin.

#include <cstddef>
#include <cstdint>

namespace sarnik::clap
{
inline constexpr std::uint32_t versionMajor = 1;
inline constexpr std::uint32_t versionMinor = 2;
inline constexpr std::uint32_t versionRevision = 10;

// Factory and extension ids are compared as text, so a changed character makes the other side
// answer null; the build does not notice.
inline constexpr const char* pluginFactoryId = "clap.plugin-factory";
inline constexpr const char* extAudioPorts = "clap.audio-ports";
inline constexpr const char* extState = "clap.state";
inline constexpr const char* extGui = "clap.gui";
inline constexpr const char* extLog = "clap.log";
inline constexpr const char* extThreadCheck = "clap.thread-check";
inline constexpr const char* extParams = "clap.params";
inline constexpr const char* extTimerSupport = "clap.timer-support";
inline constexpr const char* extPosixFdSupport = "clap.posix-fd-support";

// Part of the binary layout: clap_audio_port_info embeds an array of this length, so another value
// shifts the fields after it.
inline constexpr std::size_t nameSize = 256;
// All bits set stands for no id; ClapLoopSources::addTimer stops before it would hand this value
// out as a timer id.
inline constexpr std::uint32_t invalidId = 0xFFFFFFFFu;

extern "C"
{
struct clap_version_t
{
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

struct clap_host;
struct clap_plugin;
struct clap_process;

// The strings belong to the plugin's library and go when it is unloaded, so copy what must last
// longer.
struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // Carries no count: the array ends with a null pointer, and a reader walks it until then.
    const char* const* features;
};

// init comes first and must return true before get_factory is used; deinit pairs with a successful
// init and runs before the library is unloaded.
struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory) (const char* factory_id);
};

struct clap_plugin_factory
{
    std::uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, std::uint32_t index);
    // Only makes the object; its init must succeed before further use. The plugin keeps the host
    // pointer, so that record must outlive it.
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host, const char* plugin_id);
};

struct clap_host
{
    clap_version_t clap_version;
    // The host's own pointer, by which a plain C callback can find its C++ state from the
    // clap_host it receives.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    void (*request_callback) (const clap_host* host);
};

enum : std::int32_t
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

// The order of calls is init, activate, start_processing, process for each block, then
// stop_processing, deactivate and destroy. A step that returns false does not open the next one.
struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    // The frame count of later process calls must lie between these two limits, so a larger block
    // needs a deactivate and a new activate.
    bool (*activate) (const clap_plugin* plugin, double sample_rate, std::uint32_t min_frames_count,
                      std::uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    std::int32_t (*process) (const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};

// Events.
inline constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
enum : std::uint16_t
{
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
};

struct clap_event_header
{
    std::uint32_t size;
    // Sample offset within the block, from 0 to frames_count - 1; a list gives its events in order
    // of rising time.
    std::uint32_t time;
    std::uint16_t space_id;
    std::uint16_t type;
    std::uint32_t flags;
};

// The header comes first, so a pointer to the event can be passed as a header pointer and cast
// back once space_id and type are known.
struct clap_event_note
{
    clap_event_header header;
    // In note_id, port_index, channel and key, -1 matches any value: a note-off with note_id -1 is
    // matched by the other three.
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double velocity;
};

// The plugin asks for size, then calls get with indices below it; the host must keep the events
// alive until process returns.
struct clap_input_events
{
    void* ctx;
    std::uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, std::uint32_t index);
};

struct clap_output_events
{
    void* ctx;
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

// Process.
struct clap_audio_buffer
{
    // One pointer per channel, each to frames_count samples. A buffer uses either data32 or
    // data64, not both.
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    // One bit per channel, lowest first, set when the channel holds a single value for the block:
    // 3 marks both channels of a stereo buffer.
    std::uint64_t constant_mask;
};

// Stays an incomplete type here: code with this header can pass such a pointer on but not read
// through it.
struct clap_event_transport;

struct clap_process
{
    std::int64_t steady_time;
    std::uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// Streams.
struct clap_istream
{
    void* ctx;
    // Returns the bytes read, 0 at the end and -1 on error. It may give fewer than size, so the
    // reader loops.
    std::int64_t (*read) (const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    // May take fewer bytes than offered: if 60 of 100 are taken, the plugin calls again with the
    // remaining 40.
    std::int64_t (*write) (const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

// Plugin extensions.
enum : std::uint32_t
{
    CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3,
};

struct clap_audio_port_info
{
    std::uint32_t id;
    char name[nameSize];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;
    // Id of the port in the other direction that can share its buffer with this one, or invalidId
    // for none.
    std::uint32_t in_place_pair;
};

struct clap_plugin_audio_ports
{
    std::uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_audio_port_info* info);
};

struct clap_plugin_state
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_window
{
    const char* api;
    // api tells which member is set. The pointers keep the union at 8 bytes even where unsigned
    // long has only 4.
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

// create comes before the sizing calls, set_parent and show; hide keeps the editor for a later
// show, while destroy ends it.
struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    bool (*adjust_size) (const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

inline constexpr const char* windowApiX11 = "x11";

struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin* plugin, std::uint32_t timer_id);
};

enum : std::uint32_t
{
    CLAP_POSIX_FD_READ = 1u << 0,
    CLAP_POSIX_FD_WRITE = 1u << 1,
    CLAP_POSIX_FD_ERROR = 1u << 2,
};

struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin* plugin, int fd, std::uint32_t flags);
};

// Host extensions.
struct clap_host_log
{
    void (*log) (const clap_host* host, std::int32_t severity, const char* message);
};

struct clap_host_thread_check
{
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};

struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host);
};

struct clap_host_params
{
    void (*rescan) (const clap_host* host, std::uint32_t flags);
    void (*clear) (const clap_host* host, std::uint32_t param_id, std::uint32_t flags);
    void (*request_flush) (const clap_host* host);
};

struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    bool (*request_resize) (const clap_host* host, std::uint32_t width, std::uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    void (*closed) (const clap_host* host, bool was_destroyed);
};

struct clap_host_timer_support
{
    bool (*register_timer) (const clap_host* host, std::uint32_t period_ms, std::uint32_t* timer_id);
    bool (*unregister_timer) (const clap_host* host, std::uint32_t timer_id);
};

struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host* host, int fd, std::uint32_t flags);
    bool (*modify_fd) (const clap_host* host, int fd, std::uint32_t flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};
} // extern "C"

static_assert (sizeof (void*) == 8, "the layout below is the 64-bit one");
static_assert (sizeof (clap_version_t) == 12);
// The 12-byte version is padded to 16, then nine 8-byte pointers follow: 16 + 72 = 88, with
// features, the last, at 80.
static_assert (sizeof (clap_plugin_descriptor) == 88 && offsetof (clap_plugin_descriptor, id) == 16
               && offsetof (clap_plugin_descriptor, features) == 80);
static_assert (sizeof (clap_plugin_entry) == 40 && offsetof (clap_plugin_entry, init) == 16
               && offsetof (clap_plugin_entry, get_factory) == 32);
static_assert (sizeof (clap_plugin_factory) == 24);
static_assert (sizeof (clap_host) == 88 && offsetof (clap_host, host_data) == 16
               && offsetof (clap_host, get_extension) == 56 && offsetof (clap_host, request_callback) == 80);
static_assert (sizeof (clap_plugin) == 96 && offsetof (clap_plugin, process) == 72
               && offsetof (clap_plugin, on_main_thread) == 88);
static_assert (sizeof (clap_event_header) == 16 && offsetof (clap_event_header, type) == 10);
// key ends at byte 26, but a double starts at a multiple of 8, hence offset 32 and a size of 40.
static_assert (sizeof (clap_event_note) == 40 && offsetof (clap_event_note, note_id) == 16
               && offsetof (clap_event_note, key) == 24 && offsetof (clap_event_note, velocity) == 32);
static_assert (sizeof (clap_input_events) == 24 && sizeof (clap_output_events) == 16);
static_assert (sizeof (clap_audio_buffer) == 32 && offsetof (clap_audio_buffer, channel_count) == 16
               && offsetof (clap_audio_buffer, constant_mask) == 24);
static_assert (sizeof (clap_process) == 64 && offsetof (clap_process, transport) == 16
               && offsetof (clap_process, audio_inputs_count) == 40 && offsetof (clap_process, in_events) == 48);
static_assert (sizeof (clap_istream) == 16 && sizeof (clap_ostream) == 16);
// id takes 4 bytes and name 256, so flags sits at 260; channel_count ends at 268, and the pointer
// after it moves up to 272.
static_assert (sizeof (clap_audio_port_info) == 288 && offsetof (clap_audio_port_info, flags) == 260
               && offsetof (clap_audio_port_info, channel_count) == 264
               && offsetof (clap_audio_port_info, port_type) == 272
               && offsetof (clap_audio_port_info, in_place_pair) == 280);
static_assert (sizeof (clap_plugin_audio_ports) == 16 && sizeof (clap_plugin_state) == 16);
static_assert (sizeof (clap_window) == 16 && sizeof (clap_gui_resize_hints) == 12);
// Fifteen function pointers of 8 bytes. The size cannot reveal two swapped functions, so their
// order must be kept by hand.
static_assert (sizeof (clap_plugin_gui) == 120);
static_assert (sizeof (clap_host_log) == 8 && sizeof (clap_host_thread_check) == 16
               && sizeof (clap_host_state) == 8 && sizeof (clap_host_params) == 24
               && sizeof (clap_host_gui) == 40);
static_assert (sizeof (clap_plugin_timer_support) == 8 && sizeof (clap_plugin_posix_fd_support) == 8
               && sizeof (clap_host_timer_support) == 16 && sizeof (clap_host_posix_fd_support) == 24);
} // namespace sarnik::clap
