<Conf>
=:cntV
три
End <Conf>
