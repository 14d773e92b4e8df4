// The catalogue agents receive for "tools/list": names, titles, descriptions,
// input schemas and hints of the 44 tools, in the order agents see them.
// Ranges, defaults and units are told in words; schemas carry no limits.
//
// Plain data on purpose: the stdio bridge answers "tools/list" from it while
// no app runs, and the app's tool set lists the very same definitions.

#include <string>
#include <vector>

#include "mcp/tool_table.h"

namespace qf::MCPTools {
namespace {

using Json = nlohmann::json;

// One argument of a tool, filled by braces as {"clip_id", property(...)}, so the name has to stay
// first and the schema second.
struct Property {
    std::string name;
    Json schema;
};

// Without a description the key is left out rather than written as null, so property("boolean")
// gives just {"type": "boolean"}.
Json property(const char* type, const char* description = nullptr) {
    // The double braces matter: a list of pairs that begin with strings becomes a JSON object,
    // while {"type", type} alone would become an array of two strings.
    Json p = {{"type", type}};
    if (description) p["description"] = description;
    return p;
}

// Writes type "string" whatever the values mean, so a choice among numbers, like rotation in
// set_transform, is built by hand instead.
Json choice(std::vector<std::string> values, const char* description = nullptr) {
    Json p = {{"type", "string"}, {"enum", values}};
    if (description) p["description"] = description;
    return p;
}

// Adds no rule on length, so "at most 12" times or the two numbers of neutral_point are told in
// the description.
Json listOf(const char* itemType, const char* description = nullptr) {
    Json p = {{"type", "array"}, {"items", {{"type", itemType}}}};
    if (description) p["description"] = description;
    return p;
}

// Assembles one "tools/list" entry. Nothing here compares required with properties, so a required
// name must be spelt exactly as its property is. A condition such as "needed for a new marker" has
// to go in words. readOnly defaults to false, so a tool that only reads must pass true at the end.
Json tool(const char* name, const char* title, const char* description, const std::vector<Property>& properties,
          const std::vector<std::string>& required, bool readOnly = false) {
    // A default Json is null; starting from an object lets tools without arguments still send
    // "properties": {}.
    Json props = Json::object();
    // A repeated name would keep just its last schema. nlohmann::json sorts object keys, so agents
    // get the arguments alphabetically, whatever their order here.
    for (const Property& p : properties) props[p.name] = p.schema;
    return {{"name", name},
            {"title", title},
            {"description", description},
            {"inputSchema", {{"type", "object"}, {"properties", props}, {"required", required}}},
            {"annotations", {{"readOnlyHint", readOnly}, {"destructiveHint", false}, {"openWorldHint", false}}}};
}

// Shared texts for plain id arguments. Tools that need a narrower kind of clip, like a title or a
// solid, write their own text.
const char* const kAssetID = "A library item's id.";
const char* const kClipID = "A clip's id.";

// The last 16 tools.
Json moreDefinitions();

}  // namespace

// Builds the list afresh on each call and returns it by value, so a caller may change its copy.
// The order of the push_back calls is the order of the array: 28 tools here, then the 16 of
// moreDefinitions. Long texts are adjacent literals joined with nothing between them, so each
// piece has to bring its own space at the break.
Json catalogue() {
    Json list = Json::array();
    // Supplies the clip ids, track names and marker ids that the editing tools ask for. The two
    // empty braces mean no properties and nothing required.
    list.push_back(tool("get_project", "Get project",
                        "The sequence (size, frame rate, length), tracks, and every clip with its id, track, times, "
                        "source, grade, sound and transition.",
                        {}, {}, true));
    // Supplies the asset_id values other tools take. The key "notes" is also named in note_media's
    // text, so the two have to change together.
    list.push_back(tool("list_media", "List media",
                        "Everything in the library: id, name, kind (video, audio, image), the folder it's in, length, "
                        "size, frame rate, what it shows, whether people talk in it, and notes saved from looking at "
                        "it before.",
                        {}, {}, true));
    // Files and folders share one list. Paths must be absolute, since an agent's working folder
    // need not be the app's.
    list.push_back(tool("import_media", "Import media",
                        "Adds files to the library. A folder brings in everything in it (and in folders inside it) and "
                        "stays linked: files added to it later come in too, and list_media gives each item's folder.",
                        {{"paths", listOf("string", "Absolute paths of files or folders.")}}, {"paths"}));
    // The arguments match fields of MediaDownload::Request, with url as its link. There the source
    // page and licence are optional; here they're required, so an agent has to say where the music
    // came from. Of the checks told in music_download.h just https is mentioned here, not the 200
    // MiB and one-second bounds.
    list.push_back(tool(
        "download_media", "Download media",
        "Downloads one music or sound file you found online and adds it to the library, ready for add_clip. Give the "
        "direct link to the audio file (an .mp3, .m4a or .wav), not a web page. Only for music that's free to use; "
        "say where you found it and what its licence allows, which is noted beside the file.",
        {{"url", property("string", "https link to the audio file itself.")},
         {"name", property("string", "What to call it, like the track and artist.")},
         {"source_page", property("string", "The page you found it on.")},
         {"licence", property("string",
                              "What the licence says, for example \"Pixabay Content License: free to use, no "
                              "attribution required\".")}},
        {"url", "source_page", "licence"}));
    // Marked read-only although results are cached, as they're derived from the file and change no
    // edit. moment_length goes with the search for best moments, not with tempo and beats.
    list.push_back(tool("analyze_media", "Analyze media",
                        "For a video or photo: its best moments, scored for focus, exposure, color, faces and "
                        "steadiness. For music: tempo, beats and where bars start. Done on this computer; cached.",
                        {{"asset_id", property("string", kAssetID)},
                         {"moment_length", property("number", "Length of moments to look for, in seconds (default 2).")}},
                        {"asset_id"}, true));
    // Times are seconds in the file, not on the timeline. For a clip at timeline 20 with
    // source_start 5 and normal speed, a word at 7 is heard at 22, and that is the time split_clip
    // wants.
    list.push_back(tool(
        "get_transcript", "Get transcript",
        "What's said in a video or sound file, heard on this computer: its sentences and pauses with their times in "
        "the file (and each word's time if you ask). Use it for anything with people talking: to cut pauses, retakes "
        "and filler, keep sentences whole, find a moment by what's said, or put pictures over the talking. Made in "
        "the background after import; cached.",
        {{"asset_id", property("string", kAssetID)},
         {"words", property("boolean", "Also every word with its start and end (default false).")}},
        {"asset_id"}, true));
    // frames spreads a number of pictures over the video, while times names exact moments. Neither
    // is required: a video's asset_id alone gives 6 frames.
    list.push_back(tool("look_at_media", "Look at media",
                        "Shows you a library item: a photo, or frames from across a video in a grid, each marked with "
                        "its time in the file. Use it to see what's in each shot before choosing.",
                        {{"asset_id", property("string", kAssetID)},
                         {"frames", property("integer", "How many frames from across a video (default 6, at most 12).")},
                         {"times", listOf("number", "Or exactly which times in the file to show, in seconds (at most 12).")}},
                        {"asset_id"}, true));
    // Not marked read-only, although the project stays as it is, because it overwrites a saved
    // note. To add to a note, an agent has to send the old text along with the new.
    list.push_back(tool(
        "note_media", "Note what's in media",
        "Saves what you saw in a library item after looking at it, for later edits: what happens and where (times in "
        "the file), the people, the place, the light, how steady, and its best and weakest moments. Two or three "
        "short lines. list_media hands it back as \"notes\", so it needn't be looked at again. Replaces any note it "
        "had; kept on this computer, never in the project.",
        {{"asset_id", property("string", kAssetID)},
         {"notes", property("string",
                            "What's in it, with times, like \"0-3s girl in a high chair eating noodles; 3-8s "
                            "close-up, laughing at the camera, best moment 5s; bright kitchen, handheld but steady.\"")}},
        {"asset_id", "notes"}));
    // The longer side may be either one: a 1920 by 1080 cut gives 640 by 360, a 1080 by 1920 one
    // 360 by 640. This shows the edited cut, where look_at_media shows a library file.
    list.push_back(tool("get_frame", "Get frame",
                        "A picture of the cut at a time (default: the playhead), 640 pixels on its longer side.",
                        {{"time", property("number", "Seconds.")}}, {}, true));
    list.push_back(tool(
        "add_clip", "Add clip", "Drags a library item onto the timeline. A video with sound brings its audio, linked.",
        {{"asset_id", property("string", kAssetID)},
         {"start", property("number", "Where on the timeline (default: the end of the track).")},
         {"track", property("string", "V1, V2\u2026 for video and photos; A1, A2\u2026 for audio (default V1 or A1).")},
         {"source_start", property("number", "Where in the file to start (default 0).")},
         {"duration", property("number", "How long (default: the rest of the file; 5 for a photo).")}},
        {"asset_id"}));
    // Without start a title lands at 0, unlike add_clip, which goes to the end of the track. The
    // default track above V1 lets it lie over the picture.
    list.push_back(tool("add_title", "Add title", "Adds a text title, typed in.",
                        {{"text", property("string", "The words.")},
                         {"start", property("number", "Default 0.")},
                         {"duration", property("number", "Default 3.")},
                         {"track", property("string", "A video track (default: one that's free there, above V1).")}},
                        {"text"}));
    // start is required even when just the track changes, so moving a clip from V1 to V2 means
    // sending its present start again.
    list.push_back(tool("move_clip", "Move clip",
                        "Moves a clip (and anything linked to it) in time, and optionally to another track of the same "
                        "kind.",
                        {{"clip_id", property("string", kClipID)},
                         {"start", property("number", "New start.")},
                         {"track", property("string", "Optional new track.")}},
                        {"clip_id", "start"}));
    // Both edges are timeline times, not lengths, and either can be sent alone. At normal speed, a
    // clip at 10 to 16 that plays 4 to 10 of its file plays 5 to 10 once start is 11.
    list.push_back(tool("trim_clip", "Trim clip",
                        "Moves a clip's start and/or end edge on the timeline (and its linked clip's). The source moves "
                        "with the start edge.",
                        {{"clip_id", property("string", kClipID)},
                         {"start", property("number", "New start edge.")},
                         {"end", property("number", "New end edge.")}},
                        {"clip_id"}));
    // The length is the part of the file divided by the speed: 12 seconds of file take 3 at speed
    // 4 and 24 at 0.5. Later clips are pushed along but not pulled back, which the text spells out
    // because agents place clips by their start times.
    list.push_back(tool("set_speed", "Set speed",
                        "Speeds a clip (and its linked sound) up or slows it down, keeping the same part of the file: 4 "
                        "plays four times as fast and a quarter as long (a timelapse), 0.5 is slow motion. A clip made "
                        "longer pushes the clips after it on the track along; one made shorter leaves a gap before "
                        "them (close it with move_clip).",
                        {{"clip_id", property("string", kClipID)},
                         {"speed", property("number", "0.05...100; 1 is normal.")}},
                        {"clip_id", "speed"}));
    // from, to and ease are seconds of the file, while the clip's length is timeline time. With
    // from 3, to 5 and speed 0.25, those 2 seconds take 8 on the timeline. Leaving out from or to
    // drops the ease on that side. Only clip_id is required, so remove: true can be sent without a
    // speed.
    list.push_back(tool(
        "set_speed_ramp", "Set speed ramp",
        "A speed ramp on a clip (and its linked sound): it plays at `around` speed, eases into `speed` for the part of "
        "the file from `from` to `to`, then eases back. For a slow-motion moment (speed 0.25, around 1), "
        "fast-normal-fast B-roll (speed 1, around 4), or ramping into a cut (`to` left out, `speed` 4: it eases up "
        "toward the clip's end). Times are seconds in the file, like source_start. The clip's length changes: a longer "
        "clip pushes the clips after it on the track along, a shorter one leaves a gap before them. remove: true "
        "takes a clip's ramp away.",
        {{"clip_id", property("string", kClipID)},
         {"speed", property("number", "The speed from `from` to `to`, 0.05...100 (1 is normal).")},
         {"from", property("number", "Seconds in the file where it reaches `speed` (default: the clip's start, so no "
                                     "ease in).")},
         {"to", property("number", "Seconds in the file where it starts easing back (default: the clip's end, so no "
                                   "ease out).")},
         {"ease", property("number", "Seconds of the file each ease takes (default 0.4).")},
         {"around", property("number", "The speed before and after (default 1).")},
         {"remove", property("boolean", "Take the clip's ramp away (its speed stays).")}},
        {"clip_id"}));
    // Nothing is required, because a call without clip_ids has its own meaning: caption all the
    // talking or, with remove, drop the whole track. position counts from the top, so 0.78 in a
    // 1080-pixel-tall frame is about 842 pixels down. edit is written out by hand because listOf
    // gives items just a type, and here each item is an object with its own required keys.
    list.push_back(tool(
        "set_captions", "Set captions",
        "Captions from what's said: a caption track above the video shows the words of each captioned clip in short "
        "phrases, timed to the speech, and follows every trim and move of those clips. Give clip_ids to caption those "
        "clips' speech (a video's sound is its linked audio clip); with none, every clip of people talking is "
        "captioned (sound from video files and voiceover tracks, not music). Also sets the captions' style, and with "
        "edit fixes captions: a misheard word, a name spelled right, or a caption taken out. remove: true takes "
        "captions off clip_ids, or removes the caption track with none. Returns the captions.",
        {{"clip_ids", listOf("string", "Clips whose speech to caption (or un-caption with remove).")},
         {"remove", property("boolean", "Take captions off instead.")},
         {"size", property("number", "Text size, 28...140 (default 64).")},
         {"position", property("number", "Where they sit, 0.1 (top) to 0.95 (bottom) of the frame (default 0.78).")},
         {"highlight", property("boolean", "Light up each word as it's said (default true).")},
         {"hidden", property("boolean", "Hide or show the caption track (hidden captions aren't exported).")},
         {"edit", {{"type", "array"},
                   {"description",
                    "Captions to change, each found by a timeline time inside it (as set_captions or get_project "
                    "return them): the words it should say, or \"\" to take it out. The caption keeps its time."},
                   {"items",
                    {{"type", "object"},
                     {"properties",
                      {{"at", property("number", "Timeline seconds inside the caption.")},
                       {"text", property("string", "What it should say.")}}},
                     {"required", {"at", "text"}}}}}}},
        {}));
    // The linked clip is cut too, so a video with sound gives back two new pieces, whose ids are
    // needed for later work on the right-hand half.
    list.push_back(tool("split_clip", "Split clip",
                        "Cuts a clip (and its linked clip) in two with the blade. Returns the new right-hand pieces.",
                        {{"clip_id", property("string", kClipID)},
                         {"at", property("number", "Timeline time inside the clip.")}},
                        {"clip_id", "at"}));
    // Without ripple the later clips keep their times, so start values an agent read earlier still
    // hold; with it they have to be read again.
    list.push_back(tool("delete_clips", "Delete clips", "Deletes clips and anything linked to them.",
                        {{"clip_ids", listOf("string")},
                         {"ripple", property("boolean", "Close the gap left behind (default false).")}},
                        {"clip_ids"}));
    // Arguments left out stay as they are, so just clip_ids is required. input_exposure counts
    // stops: -2 leaves a quarter of the light. kelvin names the light of the shot, not the wanted
    // tint, which is why 3200 cools the picture. neutral_point is a pair: [0.5, 0.25] in a 1920 by
    // 1080 frame is the pixel at 960, 270. As it sets kelvin and tint itself, it's an alternative
    // to sending those two.
    list.push_back(tool(
        "set_grade", "Color",
        "The Color effect (look, exposure, contrast, saturation, temperature, wheels) for video and photo clips; "
        "titles and solids have their own color. Leave out what shouldn't change.",
        {{"clip_ids", listOf("string")},
         {"look", property("string", "A look from list_looks, a .cube file path, or \"none\".")},
         {"input_exposure", property("number", "Stops added to a Log clip before it becomes Rec.709, -4...2 (e.g. -2 "
                                               "for footage exposed two stops bright); recovers highlights.")},
         {"input_color", property("string", "How the camera recorded colour, for flat Log footage: \"default\" (as "
                                            "the file says) or canonLog3, canonLog2, sonySLog3, panasonicVLog, "
                                            "fujiFLog2, nikonNLog.")},
         {"look_intensity", property("number", "0...1.")},
         {"exposure", property("number", "Stops, -2...2.")},
         {"contrast", property("number", "-50...50.")},
         {"saturation", property("number", "-100...100.")},
         {"kelvin", property("number", "White balance: the light the shot was made in, 2000...15000 K. 6500 changes "
                                       "nothing; lower (3200 for tungsten) makes the picture cooler, higher warmer.")},
         {"tint", property("number", "White balance across that, -100...100, positive is toward magenta.")},
         {"neutral_point", listOf("number", "Sets kelvin and tint by a point that should be white or grey: [x, y] in "
                                            "fractions of the frame from the top left, read from the first clip.")},
         {"neutral_time", property("number", "The timeline time neutral_point is read at (default: the playhead).")},
         {"shadows_level", property("number", "Brightness of the darks, -100...100: lift (positive) or crush them, "
                                              "the rest barely moves.")},
         {"midtones_level", property("number", "Brightness of the middle tones, -100...100, like gamma.")},
         {"highlights_level", property("number", "Brightness of the brights, -100...100: pull them down (negative) "
                                                 "or push them up.")},
         {"enabled", property("boolean", "false switches the grade off without losing it (not shown or exported); "
                                         "true switches it back on.")}},
        {"clip_ids"}));
    list.push_back(tool("list_looks", "List looks", "The built-in looks for set_grade.", {}, {}, true));
    // In decibels 0 leaves the level alone, -6 about halves the amplitude and 12 makes it about
    // four times as large. A video clip's fades act on its picture, so fading its sound as well
    // takes a second call with the linked audio clip's id.
    list.push_back(tool("set_audio", "Set level and fades",
                        "A clip's sound level, and its fades: a sound clip's fade its sound, a video, photo, title or "
                        "solid's fade its picture (in from black, out to black).",
                        {{"clip_id", property("string", kClipID)},
                         {"gain_db", property("number", "Sound level in dB, -60...12.")},
                         {"fade_in", property("number", "Seconds.")},
                         {"fade_out", property("number", "Seconds.")}},
                        {"clip_id"}));
    // Takes the later clip's id, hence its own text instead of kClipID. With clips at 0 to 4 and 4
    // to 9 on V1, a dissolve between them is set on the second. The two have to touch, as a gap
    // leaves no clip to come from.
    list.push_back(tool("set_transition", "Set transition",
                        "A transition into a clip from the clip that ends where it starts on the same track.",
                        {{"clip_id", property("string", "The later clip's id.")},
                         {"kind", choice({"dissolve", "dipToBlack", "wipe", "none"})},
                         {"duration", property("number", "Seconds (default 0.5).")}},
                        {"clip_id", "kind"}));
    list.push_back(tool("add_track", "Add track", "Adds an empty track on top of the others of its kind.",
                        {{"kind", choice({"video", "audio"})}}, {"kind"}));
    // fps lists its values in words because choice makes string enums and this is a number.
    // Nothing is required, so hdr can be switched without repeating the size.
    list.push_back(tool("set_sequence", "Set sequence", "The frame size, frame rate and dynamic range of the cut.",
                        {{"width", property("integer")},
                         {"height", property("integer")},
                         {"fps", property("number", "23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100, 119.88 or 120.")},
                         {"hdr", property("boolean", "true: HDR (HLG): HDR footage keeps its highlights in the viewer "
                                                     "and the export (10-bit HEVC); false: SDR (Rec.709).")}},
                        {}));
    // time matters for seek alone. Listing it in required would ask for it on play and pause too,
    // so its text carries the condition.
    list.push_back(tool("playback", "Playback", "Play, pause or move the playhead.",
                        {{"action", choice({"play", "pause", "seek"})}, {"time", property("number", "For seek.")}},
                        {"action"}));
    list.push_back(tool("history", "Undo or redo", "Undoes or redoes the last change (each tool call is one change).",
                        {{"action", choice({"undo", "redo"})}}, {"action"}));
    // Takes no arguments: the material is whatever the library holds, so files have to be imported
    // first.
    list.push_back(tool("auto_edit", "Auto edit",
                        "Builds a whole cut from the library on its own: best moments, cut to the beat of a song if "
                        "there is one, titled. Replaces what's on the timeline (one undo brings it back).",
                        {}, {}));
    // There is no path argument, so an agent can't choose where a new project goes.
    list.push_back(tool("save_project", "Save project",
                        "Saves the project to its file. A project that's never been saved has to be saved by the "
                        "person.",
                        {}, {}));
    // The temporary list lives until the loop ends, so its entries can be moved out instead of
    // copied. Their order is kept, after save_project.
    for (Json& entry : moreDefinitions()) list.push_back(std::move(entry));
    return list;
}

namespace {

// Declared above in the same unnamed namespace, which lets catalogue call it before this body.
// Adding or removing a tool here means updating the counts of 16 and 44 in the comments by hand.
Json moreDefinitions() {
    Json list = Json::array();
    // For the cropped shapes height is the short side: 1080 gives 1080 by 1920 for vertical and
    // 1080 by 1350 for portrait, while for original it's the real height. A preset comes first and
    // other arguments change it. With loudness -14, a cut measured at -20 LUFS is raised by about
    // 6 dB before its peaks are limited. Unless wait is set, the answer comes before the file is
    // finished.
    list.push_back(tool(
        "export", "Export",
        "Exports the cut to a file, in the background (export_status says how it's going, or set wait). Saved in the "
        "folder the person last exported to (else beside the project, else Movies); never over an existing file. Not "
        "available while making a Magic edit.",
        {{"name", property("string", "File name, without extension (default: the project's).")},
         {"format", choice({"video", "audio"}, "An MP4, or a WAV of the sound (default video).")},
         {"shape", choice({"original", "vertical", "square", "portrait"},
                          "original is the sequence's own shape; vertical 9:16, square 1:1 and portrait 4:5 crop it.")},
         {"height", property("integer", "Output height in pixels (for vertical, square and portrait: the short side), "
                                        "e.g. 720, 1080, 2160. Default: the sequence's.")},
         {"codec", choice({"h264", "hevc", "prores"}, "prores is ProRes 422 HQ, in a .mov.")},
         {"preset", choice({"h264_master", "h265_master", "prores_422_hq", "youtube_1080p", "youtube_1440p",
                            "youtube_4k", "vimeo_1080p", "vimeo_4k", "tiktok_1080p", "tiktok_720p", "final_cut_pro",
                            "audio_only"},
                           "Ready-made settings; anything else given changes them.")},
         {"quality", choice({"high", "web"})},
         {"include_audio", property("boolean", "Default true.")},
         {"loudness", property("number",
                               "Target loudness in LUFS: -14 for YouTube and social, -16 for podcasts, -23 for "
                               "broadcast. Peaks are limited to \u22121 dBTP, as Premiere does; the result says the "
                               "loudness reached. Leave out to keep the levels.")},
         {"range_only", property("boolean", "Just the in/out range (see set_in_out).")},
         {"reframe_x", property("number", "For a crop: which part to keep, 0 (left) to 1 (right). Default 0.5.")},
         {"reframe_y", property("number", "For a crop: 0 (top) to 1 (bottom). Default 0.5.")},
         {"wait", property("boolean", "Wait until it's done (up to about 4 minutes) instead of returning straight "
                                      "away.")}},
        {}));
    // The companion of export without wait: an agent asks again until its file is done or failed.
    // The person's own exports are listed too, so the file tells which is which.
    list.push_back(tool("export_status", "Export status",
                        "Exports started from Quillframe (by anyone): their files and whether they're waiting, running, "
                        "done or failed.",
                        {}, {}, true));
    // Every word of shows has to match, so fewer words find more, while said depends on word
    // order. No result for a file just imported doesn't mean it lacks the thing, as indexing runs
    // in the background.
    list.push_back(tool(
        "search_media", "Search media",
        "Finds library items by what they show (people, places, things: \"beach\", \"dog\", \"car at night\") and/or "
        "what's said in them, with the times in each file. Much quicker than looking at or transcribing each one. Seen "
        "and heard on this computer in the background after import, so a new file may not be searchable yet.",
        {{"shows", property("string", "Words for what's in the shot; every word has to match.")},
         {"said", property("string", "Words someone says, in order.")}},
        {}, true));
    // marker_id decides between changing and adding. That's why time isn't in required, though a
    // new marker needs it: recoloring takes just marker_id and color.
    list.push_back(tool("set_marker", "Set marker",
                        "Adds a marker on the timeline, or changes one (give marker_id, from get_project). Use markers "
                        "when asked to mark moments (beats, highlights, places to cut).",
                        {{"marker_id", property("string", "To change an existing marker.")},
                         {"time", property("number", "Timeline seconds (needed for a new marker).")},
                         {"name", property("string", "What to call it.")},
                         {"color", choice({"white", "yellow", "green", "blue", "purple", "red"})}},
                        {}));
    // Either argument is enough alone, so neither is required.
    list.push_back(tool("delete_markers", "Delete markers", "Removes markers.",
                        {{"marker_ids", listOf("string")}, {"all", property("boolean", "Remove every marker.")}}, {}));
    // Setting the range doesn't limit an export by itself; export has to be called with
    // range_only.
    list.push_back(tool("set_in_out", "Set in and out",
                        "The in/out range: what Loop plays and what export can be limited to (range_only).",
                        {{"in", property("number", "Timeline seconds.")},
                         {"out", property("number", "Timeline seconds.")},
                         {"clear", property("boolean", "Remove the range.")}},
                        {}));
    // Each effect is one object argument whose fields are told in its description alone. The
    // schema says just "object", so a new field has to be written into the text for agents to
    // learn of it. midtones lies between black and white: with 20 and 220, 120 is neutral and 80
    // brightens. It keeps its proportion, so 100 between 0 and 200 becomes 120 when white moves to
    // 240.
    list.push_back(tool(
        "set_effects", "Hue/saturation, levels, mask, green screen and voice isolation",
        "Effects on a video, photo or solid, and Voice Isolation on sound. voice_isolation (a sound clip, or a "
        "video's linked sound): as Final Cut's, keeps the voice and takes out everything else (noise, room, music); "
        "amount (0...100, default 100: all of it out); it's made in the background the first time. hue_saturation "
        "(video and photos): Photoshop's Hue/Saturation, for all colors (range master) or one range of them. levels "
        "(video and photos): black and white points, 0...255. mask: a rectangle on the clip's picture (before "
        "set_transform moves and scales it, so it goes with it), corners 100 for fully round (a circle when square), "
        "a shadow under it; a rounded mask with a shadow plus a smaller scale makes a picture-in-picture. "
        "green_screen: takes the green (or blue) screen out of the picture, showing what's on the tracks below. Give "
        "an object to add or change one (leave out what shouldn't change); {\"remove\": true} takes it off.",
        {{"clip_id", property("string", "A video, photo or solid clip's id.")},
         {"hue_saturation",
          property("object", "remove (true takes it off), on (boolean), range (master, reds, yellows, greens, cyans, "
                             "blues or magentas; default master), hue (degrees, -180...180), saturation (-100...100), "
                             "lightness (-100...100). Each range keeps its own values.")},
         {"levels",
          property("object", "remove (true takes it off), on (boolean), black (0...254: this and darker becomes "
                             "black), white (1...255: this and brighter becomes white), midtones (on the same 0...255 "
                             "scale, between black and white: halfway leaves the midtones, nearer black brightens "
                             "them, nearer white darkens them; it keeps them in proportion if black or white move "
                             "after). Give black and white first when changing them too.")},
         {"mask",
          property("object", "remove (true takes it off), on (boolean), x and y (its centre, 0...1 from the top left "
                             "of the frame), width and height (0...1 of the frame), corners (0...100, 100 fully "
                             "round), feather (soft edge, points for a 1080-pixel-tall frame, 0...200), shadow "
                             "(0...100, a soft shadow under it; 0 none).")},
         {"green_screen",
          property("object", "remove (true takes it off), on (boolean), screen (green or blue), threshold (0...100, "
                             "how much goes; default 40), feather (0...100, how soft the edge; default 10).")},
         {"voice_isolation",
          property("object", "remove (true takes it off), on (boolean), amount (0...100: how much of everything but "
                             "the voice is taken out; default 100).")}},
        {"clip_id"}));
    // x is an offset from the centre, so 0.5 in a 1920-pixel-wide frame is 960 pixels to the
    // right; focus_x is a point of the picture, where 0.5 is the centre. A zoom move lasts a
    // quarter of the clip, held within 0.5 to 2 seconds: a 4-second clip gives 1, a 1-second clip
    // 0.5 and a 12-second clip 2. On an 8-second clip, x_from alone pans for all 8 seconds, while
    // x_move without x_from takes 2. rotation is written by hand because its enum holds numbers.
    list.push_back(tool(
        "set_transform", "Position, scale and zoom",
        "Moves and scales a video, photo or solid in the frame, for reframing (keeping a subject in a vertical crop, "
        "a picture-in-picture). With zoom, it animates over the clip between the full frame and this scale and "
        "framing: pushing in on a moment, or following the action in a screen recording. A title's place is set with "
        "set_title_style.",
        {{"clip_id", property("string", kClipID)},
         {"scale", property("number", "1 fits the frame; 2 is twice as big (0.05...10). With zoom, how far in it goes "
                                      "(default 2).")},
         {"x", property("number", "Offset of its centre across, as a fraction of the frame's width (0 is centred, 0.5 "
                                  "is the right edge).")},
         {"y", property("number", "Offset down, as a fraction of the frame's height (0 is centred, positive is "
                                  "lower).")},
         {"focus_x", property("number", "Instead of x: the point to frame, across the picture (0 left edge, 0.5 "
                                        "centre, 1 right edge). Scaled up, the picture is placed so that point is "
                                        "centred, as near as its edges allow.")},
         {"focus_y", property("number", "Instead of y: the point to frame, down the picture (0 top, 0.5 centre, 1 "
                                        "bottom).")},
         {"zoom", choice({"in", "in_out", "out", "off"},
                         "Animate: in (zoom_from/full frame to this framing), in_out (in, hold, back out at the end), "
                         "out (from this framing back to zoom_from/full frame), or off (stay at this framing).")},
         {"zoom_from", property("number", "Starting scale when animating zoom (default 1.0, full frame).")},
         {"zoom_seconds", property("number", "How long each move takes (default a quarter of the clip, 0.5 to 2 "
                                             "seconds).")},
         {"zoom_start", property("number", "Seconds into the clip when the move starts: for in and in_out, when it "
                                           "starts moving in (default 0); for out, when it starts moving out (default "
                                           "so it ends with the clip).")},
         {"zoom_smooth", property("boolean", "Eased in and out (the default), or false for an even pace.")},
         {"x_move", choice({"in", "in_out", "out", "off"},
                           "Animate X (pan): in (x_from to x), in_out (move and back), out (x back to x_from), or "
                           "off.")},
         {"x_from", property("number", "Starting X offset when animating X (same units as x; default 0). Passing "
                                       "x_from without x_move enables a full-clip linear/eased pan.")},
         {"from_focus_x", property("number", "Instead of x_from: starting focus point across the picture (0 left, "
                                             "0.5 centre, 1 right).")},
         {"x_seconds", property("number", "Duration of the X move in seconds (defaults to the full clip when x_from "
                                          "is given, or a quarter of the clip).")},
         {"x_start", property("number", "Seconds into the clip when the X move starts.")},
         {"x_smooth", property("boolean", "Eased X move (default true), or false for constant-speed linear pan.")},
         {"y_move", choice({"in", "in_out", "out", "off"},
                           "Animate Y (tilt): in (y_from to y), in_out (move and back), out (y back to y_from), or "
                           "off.")},
         {"y_from", property("number", "Starting Y offset when animating Y (same units as y; default 0). Passing "
                                       "y_from without y_move enables a full-clip pan/tilt.")},
         {"from_focus_y", property("number", "Instead of y_from: starting focus point down the picture (0 top, 0.5 "
                                             "centre, 1 bottom).")},
         {"y_seconds", property("number", "Duration of the Y move in seconds.")},
         {"y_start", property("number", "Seconds into the clip when the Y move starts.")},
         {"y_smooth", property("boolean", "Eased Y move (default true), or false for constant-speed linear motion.")},
         {"rotation", {{"type", "number"},
                       {"enum", {0, 90, 180, 270}},
                       {"description", "Degrees clockwise, in quarter turns, for footage shot on its side; it's "
                                       "fitted to the frame again."}}},
         {"reset", property("boolean", "Back to fitted and centred, with no rotation, zoom or position animation.")}},
        {"clip_id"}));
    // Here x and y run from the top left, so 0.5 is the centre, where set_transform has 0 for it.
    // Sending an outline or shadow detail turns that effect on, so outline_color needs no outline:
    // true beside it. Sizes refer to a frame 1080 pixels tall, not to the sequence's own height.
    list.push_back(tool(
        "set_title_style", "Title style", "A title's words and look. Leave out what shouldn't change.",
        {{"clip_id", property("string", "A title clip's id.")},
         {"text", property("string", "The words.")},
         {"font", property("string", "A font family installed on this computer, or \"System\".")},
         {"size", property("number", "Points, for a 1080-pixel-tall frame (12...600; default 110).")},
         {"bold", property("boolean")},
         {"color", property("string", "Hex, like #FFFFFF.")},
         {"x", property("number", "Its centre across, 0 (left) to 1 (right).")},
         {"y", property("number", "Its centre down, 0 (top) to 1 (bottom).")},
         {"outline", property("boolean", "An outline round the letters, on or off.")},
         {"outline_color", property("string", "Hex, like #000000 (turns the outline on).")},
         {"outline_width", property("number", "Points, for a 1080-pixel-tall frame (1...40; default 6; turns the "
                                              "outline on).")},
         {"shadow", property("boolean", "A soft drop shadow, on or off (helps light text over bright footage).")},
         {"shadow_color", property("string", "Hex (default #000000; turns the shadow on).")},
         {"shadow_opacity", property("number", "0...1 (default 0.6; turns the shadow on).")},
         {"shadow_blur", property("number", "Softness in points, for a 1080-pixel-tall frame (0...60; default 14; "
                                            "turns the shadow on).")},
         {"shadow_distance", property("number", "How far down, in points for a 1080-pixel-tall frame (0...60; default "
                                                "5; turns the shadow on).")}},
        {"clip_id"}));
    // For a clip at 10 to 16 with the defaults, the cut falls at 13, the held frame fills 13 to 15
    // and the rest plays from 15 to 18. Later clips on its tracks move by the same 2 seconds, so
    // their start times have to be read again.
    list.push_back(tool("freeze_frame", "Freeze frame",
                        "Holds one frame of a video clip: the clip is cut there, the held frame goes in, and what "
                        "follows on its tracks moves along to make room.",
                        {{"clip_id", property("string", "A video clip's id.")},
                         {"at", property("number", "Timeline time inside the clip (default: its middle).")},
                         {"seconds", property("number", "How long to hold (default 2).")}},
                        {"clip_id"}));
    // A switch, not a setting: a second call turns the clip forwards again, so repeating a call
    // that already worked undoes it.
    list.push_back(tool("reverse_clip", "Reverse",
                        "Plays a clip (and its linked sound) backwards; again plays it forwards.",
                        {{"clip_id", property("string", kClipID)}}, {"clip_id"}));
    // Afterwards move_clip, trim_clip and delete_clips on one half no longer carry the other
    // along, so picture and sound can drift apart.
    list.push_back(tool("detach_audio", "Detach audio",
                        "Unlinks a video from its sound, so each can be moved, trimmed or deleted on its own.",
                        {{"clip_id", property("string", "The video's or its sound's id.")}}, {"clip_id"}));
    // Without start, the copy of a clip at 3 to 7 begins at 7.
    list.push_back(tool("duplicate_clip", "Duplicate clip", "Copies a clip (and anything linked to it) to another time.",
                        {{"clip_id", property("string", kClipID)},
                         {"start", property("number", "Where the copy starts (default: straight after the clip).")}},
                        {"clip_id"}));
    // hidden goes with V tracks; muted, solo and gain_db go with A tracks. The schema doesn't tie
    // them to the kind of track, so the texts have to say it.
    list.push_back(tool("set_track", "Set track", "A track's switches and level.",
                        {{"track", property("string", "V1, V2\u2026 or A1, A2\u2026")},
                         {"hidden", property("boolean", "Video tracks.")},
                         {"muted", property("boolean", "Audio tracks.")},
                         {"solo", property("boolean", "Audio tracks.")},
                         {"locked", property("boolean")},
                         {"gain_db", property("number", "Audio tracks, -60...12.")}},
                        {"track"}));
    // Each argument has a default, so an empty call gives 3 seconds of black from 0 on a free
    // video track.
    list.push_back(tool("add_solid", "Add solid", "Adds a solid color (a background, a flash, a color card).",
                        {{"color", property("string", "Hex, like #000000 (default black).")},
                         {"start", property("number", "Default 0.")},
                         {"duration", property("number", "Default 3.")},
                         {"track", property("string", "A video track (default: one that's free there).")}},
                        {}));
    // set_grade leaves solids out, so their color is changed here; unlike in add_solid, color has
    // no default and is required.
    list.push_back(tool("set_solid_color", "Solid color", "Changes a solid's color.",
                        {{"clip_id", property("string", "A solid's id.")},
                         {"color", property("string", "Hex, like #1A1A1A.")}},
                        {"clip_id", "color"}));
    return list;
}

}  // namespace
}  // namespace qf::MCPTools
