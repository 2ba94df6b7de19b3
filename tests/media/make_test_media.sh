#!/usr/bin/env bash
# Generates the small media files the tests inspect and mux, once per build folder.
# Usage: make_test_media.sh OUTDIR
set -euo pipefail
out=$(realpath -m "$1")
# The stamp names the script's own content, so any edit of it regenerates the media.
stamp="$out/.complete-$(sha1sum "${BASH_SOURCE[0]}" | cut -c1-16)"
[ -f "$stamp" ] && exit 0
rm -rf "$out"
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
vsrc=(-f lavfi -t 2 -i "testsrc=size=320x240:rate=24000/1001")
asrc() { echo -f lavfi -t 2 -i "sine=frequency=$1:sample_rate=48000"; }

cat > chapters.txt <<'CH'
CHAPTER01=00:00:00.000
CHAPTER01NAME=Opening
CHAPTER02=00:00:01.000
CHAPTER02NAME=Middle part
CH

cat > chapters.ffmeta <<'CH'
;FFMETADATA1
[CHAPTER]
TIMEBASE=1/1000
START=0
END=1000
title=Opening
[CHAPTER]
TIMEBASE=1/1000
START=1000
END=2000
title=Middle part
CH

# Raw H.264 with B-frames, raw AAC, raw AC-3.
ff "${vsrc[@]}" -c:v libx264 -bf 2 -g 24 -pix_fmt yuv420p video.h264
cp video.h264 video.264
ff $(asrc 440) -c:a aac -b:a 96k audio.aac
ff $(asrc 440) -ac 2 -c:a ac3 -b:a 192k audio.ac3
ff $(asrc 440) -c:a libmp3lame -b:a 96k audio.mp3 || ff $(asrc 440) -c:a mp3 audio.mp3

# MP4 with video, one audio, chapters, languages and titles.
ff "${vsrc[@]}" $(asrc 440) -i chapters.ffmeta -map 0:v -map 1:a -map_chapters 2 \
   -c:v libx264 -bf 2 -pix_fmt yuv420p -c:a aac \
   -metadata:s:v:0 language=eng -metadata:s:v:0 handler_name="Main Video" \
   -metadata:s:a:0 language=fre -metadata:s:a:0 handler_name="French Stereo" \
   with_chapters.mp4

# MP4 with video only, no chapters.
ff "${vsrc[@]}" -c:v libx264 -pix_fmt yuv420p -metadata:s:v:0 language=und video_only.mp4

# MP4 with three audio tracks of different languages and titles.
ff "${vsrc[@]}" $(asrc 440) $(asrc 550) $(asrc 660) -map 0:v -map 1:a -map 2:a -map 3:a \
   -c:v libx264 -pix_fmt yuv420p -c:a aac \
   -metadata:s:a:0 language=eng -metadata:s:a:0 handler_name="English Stereo" \
   -metadata:s:a:1 language=ger -metadata:s:a:1 handler_name="German Stereo" \
   -metadata:s:a:2 language=jpn -metadata:s:a:2 handler_name="Japanese Commentary" \
   three_audio.mp4

# M4A with one audio track.
ff $(asrc 440) -c:a aac -metadata:s:a:0 language=eng audio.m4a

# MKV with chapters, and one without.
ff "${vsrc[@]}" $(asrc 440) -c:v libx264 -pix_fmt yuv420p -c:a aac plain.mkv
mkvmerge -q -o with_chapters.mkv --chapters chapters.txt plain.mkv

# AVI (no chapters), and an MKV with chapters under an .avi name.
ff "${vsrc[@]}" -c:v mpeg4 -q:v 5 video.avi
cp with_chapters.mkv chaptered_avi.avi

# Subtitles.
cat > subtitle.srt <<'SRT'
1
00:00:00,200 --> 00:00:00,900
Hello there

2
00:00:01,000 --> 00:00:01,800
Second line
SRT

# MP4 whose audio starts 120 ms late (an edit list; the AAC encoder delay is taken off).
ff "${vsrc[@]}" -itsoffset 0.142 $(asrc 440) -map 0:v -map 1:a -c:v libx264 -pix_fmt yuv420p -c:a aac \
   -metadata:s:a:0 language=eng delayed_audio.mp4

# Audio-only MP4 with twelve short audio tracks.
twelve=()
for i in $(seq 1 12); do twelve+=(-f lavfi -t 0.3 -i "sine=frequency=$((200 + 50 * i)):sample_rate=48000"); done
maps=()
for i in $(seq 0 11); do maps+=(-map "$i:a" -metadata:s:a:$i "handler_name=Track $((i + 1))"); done
ff "${twelve[@]}" "${maps[@]}" -c:a aac -b:a 32k twelve_audio.mp4

# A video whose name holds non-ASCII letters, a quote, a hash and blanks.
cp with_chapters.mp4 "odd name Ünï 'q' #1.mp4"

# Two audio tracks titled with 60 and with exactly 50 characters; a video of undetermined
# language that carries a title.
t60=$(printf 'Sixty-%054d' 0)
t50=$(printf 'Fifty-%044d' 0)
ff $(asrc 440) $(asrc 550) -map 0:a -map 1:a -c:a aac \
   -metadata:s:a:0 "handler_name=$t60" -metadata:s:a:1 "handler_name=$t50" long_titles.mp4
ff "${vsrc[@]}" -c:v libx264 -pix_fmt yuv420p -metadata:s:v:0 language=und \
   -metadata:s:v:0 "handler_name=Undetermined Cut" und_titled.mp4

# --- Inputs people have beyond what encoders make by default: Ogg audio, AVI with
# B-frames (H.264, and MPEG-4 Part 2 both plain and in Xvid's packed form), an MP4
# named .m4v, raw H.264 under another usual name, an MP3 with a LAME gapless header.
ff $(asrc 440) -c:a libopus ogg_opus.opus
ff $(asrc 440) -c:a libvorbis ogg_vorbis.ogg
ff "${vsrc[@]}" $(asrc 440) -c:v libx264 -bf 2 -pix_fmt yuv420p -c:a mp3 h264_bframes.avi
ff "${vsrc[@]}" -c:v mpeg4 -vtag XVID -bf 2 -q:v 4 mpeg4_bframes.avi
# FFmpeg's own encoder never packs B-frames; libxvid does, with N-VOP placeholders.
if [[ $(ffmpeg -hide_banner -encoders 2>/dev/null) == *libxvid* ]]; then
  ff "${vsrc[@]}" -c:v libxvid -bf 2 -vtag XVID mpeg4_packed.avi
fi
ff "${vsrc[@]}" -c:v libx264 -bf 2 -pix_fmt yuv420p -f mp4 container.m4v
cp video.h264 raw_video.avc
ff -f lavfi -t 2 -i "sine=frequency=440:sample_rate=44100" -c:a libmp3lame lame.mp3
# Raw AAC whose length FFmpeg misjudges from its loud start (14 s for 308 s): the
# muxer's room for the index at the front is too short for it.
ff -f lavfi -t 8 -i "anoisesrc=sample_rate=48000" -f lavfi -t 300 -i "anullsrc=r=48000:cl=mono" \
   -filter_complex "[0][1]concat=n=2:v=0:a=1" -c:a aac -q:a 2 misjudged_length.aac

# Several audio and subtitle tracks in one mux: an audio file of two tracks (English AAC
# titled "English", ID 1; French AC-3 titled "French", ID 2) and a second subtitle.
ff $(asrc 440) $(asrc 550) -map 0:a -map 1:a -c:a:0 aac -c:a:1 ac3 -b:a:1 192k \
   -metadata:s:a:0 language=eng -metadata:s:a:0 handler_name=English \
   -metadata:s:a:1 language=fre -metadata:s:a:1 handler_name=French eng_fre_audio.mp4
cat > subtitle_second.srt <<'SRT'
1
00:00:00,300 --> 00:00:01,200
Bonjour
SRT

# ---- Overlapping and styled SRT cues, a late first chapter, raw streams whose frame
# ---- rate MediaInfo misreads or cannot read (true rates in their names).
cat > overlap_cues.srt <<'SRT'
1
00:00:00,500 --> 00:00:03,000
<i>Long cue</i> stays

2
00:00:01,000 --> 00:00:01,800
Short <b>bold</b> été <font color="#FF0000">red</font>

3
00:00:01,000 --> 00:00:02,000
Same start <u>left open

4
00:00:02,500 --> 00:00:03,500
Last
SRT
cat > late_chapters.txt <<'CH'
CHAPTER01=00:00:01.000
CHAPTER01NAME=Late start
CHAPTER02=00:00:01.500
CHAPTER02NAME=Second
CH
ff -f lavfi -t 2 -i "testsrc=size=320x240:rate=60000/1001" -c:v libx264 -bf 0 -pix_fmt yuv420p video_5994_no_b.264
ff -f lavfi -t 2 -i "testsrc=size=320x240:rate=24000/1001" -c:v libx264 -bf 3 -x264-params b-pyramid=normal \
   -pix_fmt yuv420p video_23976_pyramid.h264
ff -f lavfi -t 1 -i "testsrc=size=320x240:rate=30000/1001" -c:v libx265 -x265-params log-level=error \
   -pix_fmt yuv420p video_2997.hevc
ff -f lavfi -t 1 -i "testsrc=size=320x240:rate=50" -c:v libx265 -x265-params log-level=error:vui-timing-info=0 \
   -pix_fmt yuv420p video_no_timing.h265

# ---- Inputs people have as they come: an MKV with H.264 (B-frames), AAC, AC-3, SRT,
# ---- ASS and chapters; an HEVC MOV; a transport stream with H.264 and E-AC-3 (and the
# ---- same as M2TS); a WebM with VP9 and Opus; FLAC; an MKV with PGS subtitles; ASS,
# ---- WebVTT and MicroDVD files; Matroska XML chapters.
cat > styled.ass <<'ASS'
[Script Info]
ScriptType: v4.00+
PlayResX: 320
PlayResY: 240

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1
Style: Loud,Arial,20,&H000000FF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.50,0:00:01.50,Default,,0,0,0,,First {\i1}italic{\i0} line
Dialogue: 1,0:00:01.00,0:00:01.80,Loud,,0,0,0,,{\pos(10,10)\fad(100,100)}Shout
Comment: 0,0:00:01.00,0:00:01.80,Default,,0,0,0,,not shown
Dialogue: 0,0:00:01.90,0:00:02.40,Default,,0,0,0,,{\u1}Under{\u0}\N{\c&H00FF00&}green{\p1}m 0 0 l 10 10{\p0}
ASS
cat > cues.vtt <<'VTT'
WEBVTT - with settings, comments and identifiers

STYLE
::cue { color: yellow }

NOTE a comment
that spans two lines

intro
00:00.300 --> 00:01.100 line:90% align:start
<v Ann>Hello</v> <b>bold</b> &amp; <c.red>red</c>

00:00:01.500 --> 00:00:02.000
<i>Second</i>
VTT
printf '{1}{1}25\n{25}{50}First|{y:i}second line\n{60}{75}{c:$0000FF}Red\n' > rate_line.sub
printf '{24}{48}First\n{72}{96}Last\n' > no_rate.sub
ff -f lavfi -t 2 -i "testsrc=size=320x240:rate=24000/1001" -f lavfi -t 2 -i "sine=frequency=440:sample_rate=48000" \
   -f lavfi -t 2 -i "sine=frequency=550:sample_rate=48000" -i subtitle.srt -i styled.ass \
   -map 0:v -map 1:a -map 2:a -map 3 -map 4 -c:v libx264 -bf 2 -pix_fmt yuv420p -c:a:0 aac -c:a:1 ac3 \
   -c:s:0 srt -c:s:1 ass -metadata:s:a:0 language=eng -metadata:s:a:1 language=fre \
   -metadata:s:a:1 title="French AC-3" -metadata:s:s:0 language=ger -metadata:s:s:1 language=jpn mkv_base.mkv
mkvmerge -q -o full.mkv --chapters chapters.txt mkv_base.mkv
mkvextract full.mkv chapters full_chapters.xml
ff -f lavfi -t 2 -i "testsrc=size=320x240:rate=30" -c:v libx265 -x265-params log-level=error -tag:v hvc1 \
   -pix_fmt yuv420p -metadata:s:v:0 language=ita hevc.mov
ff -f lavfi -t 2 -i "testsrc=size=320x240:rate=25" -f lavfi -t 2 -i "sine=frequency=440:sample_rate=48000" \
   -c:v libx264 -bf 2 -pix_fmt yuv420p -c:a eac3 -metadata:s:a:0 language=spa h264_eac3.ts
ff -i h264_eac3.ts -c copy -mpegts_m2ts_mode 1 h264_eac3.m2ts
ff -f lavfi -t 2 -i "testsrc=size=320x240:rate=25" -f lavfi -t 2 -i "sine=frequency=440:sample_rate=48000" \
   -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus vp9_opus.webm
ff -f lavfi -t 2 -i "sine=frequency=440:sample_rate=44100" audio.flac
cp audio.flac UPPER.FLAC
ff -i h264_eac3.ts -map 0:a -c copy audio.eac3
# A PGS track of two empty display sets ("PG", times, segment type and size), muxed by mkvmerge.
pgs_segment() { printf 'PG'; printf "$1"; printf '\x00\x00\x00\x00'; printf "$2"; }
{
  pgs_segment '\x00\x00\xaf\xc8' '\x16\x00\x0b\x01\x40\x00\xf0\x10\x00\x00\x80\x00\x00\x00'
  pgs_segment '\x00\x00\xaf\xc8' '\x80\x00\x00'
  pgs_segment '\x00\x01\x5f\x90' '\x16\x00\x0b\x01\x40\x00\xf0\x10\x00\x01\x80\x00\x00\x00'
  pgs_segment '\x00\x01\x5f\x90' '\x80\x00\x00'
} > pgs.sup
mkvmerge -q -o pgs.mkv video_only.mp4 pgs.sup

touch "$stamp"
