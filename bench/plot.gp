# Draws the whole un20 calls' GB/s as grouped bars: a group per input and way, a bar per
# plugin (the floor, the peers, un20 on each decoding path), one panel per benchmark run,
# each plugin in the same colour on every panel. Given with -e: files (CSV paths), names
# (native or windows, one per file) and out (the SVG to write).
n = words(files)
set terminal svg size 1400, 440 * n dynamic noenhanced font "sans,12" background "white"
set output out
set datafile separator ","
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set boxwidth 0.9
set key outside right top vertical
set ylabel "GB/s of input (log scale)"
set logscale y
set yrange [0.05:*]
set grid ytics
set xtics rotate by -30 left
# The floor grey, the peers in blue and brown, un20 in warm colours from the portable path to
# the widest; a path not named here (a new one) in purple.
colour(name) = name eq "floor" ? "#9e9e9e" : name eq "byte_loop" ? "#8c564b" : \
    name eq "boost_url" ? "#1f77b4" : name eq "un20_portable" ? "#fdd0a2" : \
    name eq "un20_sse2" ? "#fdae6b" : name eq "un20_ssse3" ? "#f16913" : \
    name eq "un20_avx512" ? "#a63603" : "#9467bd"
set multiplot layout n, 1
do for [i = 1:n] {
    file = word(files, i)
    header = system(sprintf("head -n 1 '%s' | tr ',' ' '", file))
    if (word(names, i) eq "windows") {
        set title "Windows: whole un20 calls, queldora.dll (32-bit) under Wine"
    } else {
        set title "native: whole un20 calls, libqueldora.so"
    }
    plot for [k = 2:words(header)] file using k:xtic(1) title columnheader(k) \
        lc rgb colour(word(header, k))
}
unset multiplot
