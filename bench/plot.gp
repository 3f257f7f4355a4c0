# Draws GB/s per input and implementation as grouped bars, one chart per benchmark run, each
# implementation in the same colour on every chart. Given with -e: files (CSV paths), names
# (native or windows, one per file) and out (the SVG to write).
n = words(files)
set terminal svg size 1100, 380 * n dynamic noenhanced font "sans,12" background "white"
set output out
set datafile separator ","
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set boxwidth 0.9
set key outside right top vertical
set ylabel "GB/s of input (log scale)"
set logscale y
set yrange [0.01:*]
set grid ytics
colour(name) = name eq "memcpy" ? "#9e9e9e" : name eq "curl" ? "#2ca02c" : \
    name eq "boost_url" ? "#1f77b4" : name eq "byte_loop" ? "#8c564b" : \
    name eq "decode_into" ? "#ff7f0e" : name eq "un20_name" ? "#d62728" : \
    name eq "un20_input" ? "#9467bd" : "#000000"
set multiplot layout n, 1
do for [i = 1:n] {
    file = word(files, i)
    header = system(sprintf("head -n 1 '%s' | tr ',' ' '", file))
    if (word(names, i) eq "windows") {
        set title "Windows: queldora.dll (32-bit) under Wine"
    } else {
        set title "native: libqueldora.so"
    }
    plot for [k = 2:words(header)] file using k:xtic(1) title columnheader(k) \
        lc rgb colour(word(header, k))
}
unset multiplot
