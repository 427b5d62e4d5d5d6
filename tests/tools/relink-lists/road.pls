[playlist]
File1=../old music/Artist A/Album 1/01 Intro.mp3
Title1=Intro
Length1=61
file2=@ROOT@/old music/B/two.flac
Title2=Two
FILE3 = http://radio.example/stream.mp3
File4=file://@URIROOT@/old/B/three.ogg
File5=here.mp3
File6=../old/Artist A/Album 1/02 Café.mp3
NumberOfEntries=6
Version=2
